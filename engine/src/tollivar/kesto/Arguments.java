package tollivar.kesto;

import java.nio.file.InvalidPathException;
import java.nio.file.Path;
import java.util.Map;
import java.util.Optional;

/**
 * The command line {@code <folder> <lang> <port>} and the launch key from the environment. The
 * desktop program puts a fresh key into {@link #KEY_VARIABLE} for every launch; the engine
 * proves with it that the connection it opens is the one the desktop program waits for.
 */
record Arguments(Path folder, String language, int port, String key) {
    static final String KEY_VARIABLE = "TOLLIVAR_ENGINE_KEY";
    static final String USAGE = "usage: " + KEY_VARIABLE + "=<launch key> java -jar kesto.jar <folder> <lang> <port>";

    static Optional<Arguments> parse(String[] args, Map<String, String> environment) {
        String key = environment.getOrDefault(KEY_VARIABLE, "");
        if (args.length != 3 || key.isEmpty()) {
            return Optional.empty();
        }
        try {
            int port = Integer.parseInt(args[2].strip());
            if (port < 1 || port > 65535) {
                return Optional.empty();
            }
            return Optional.of(new Arguments(Path.of(args[0]).toAbsolutePath().normalize(), args[1], port, key));
        } catch (NumberFormatException | InvalidPathException e) {
            return Optional.empty();
        }
    }

    /** Keeps the key out of anything that prints the arguments. */
    @Override
    public String toString() {
        return "Arguments[folder=" + folder + ", language=" + language + ", port=" + port + "]";
    }
}

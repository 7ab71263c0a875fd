package tollivar.kesto;

import java.nio.file.InvalidPathException;
import java.nio.file.Path;
import java.util.Optional;

/** The command line: {@code <folder> <lang> <port>}. */
record Arguments(Path folder, String language, int port) {
    static final String USAGE = "usage: java -jar kesto.jar <folder> <lang> <port>";

    static Optional<Arguments> parse(String[] args) {
        if (args.length != 3) {
            return Optional.empty();
        }
        try {
            int port = Integer.parseInt(args[2].strip());
            if (port < 1 || port > 65535) {
                return Optional.empty();
            }
            return Optional.of(new Arguments(Path.of(args[0]).toAbsolutePath().normalize(), args[1], port));
        } catch (NumberFormatException | InvalidPathException e) {
            return Optional.empty();
        }
    }
}

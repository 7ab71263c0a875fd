package tollivar.kesto;

import java.nio.charset.StandardCharsets;
import java.nio.file.Path;
import java.security.MessageDigest;
import java.security.NoSuchAlgorithmException;
import java.util.HexFormat;
import java.util.Map;

/** Where the engine keeps its files: under the user's cache folder, one index per search folder and analyzer. */
final class IndexLocation {
    private IndexLocation() {
    }

    /** {@code $XDG_CACHE_HOME/tollivar}, or {@code ~/.cache/tollivar} when the variable is unset or relative. */
    static Path cacheRoot(Map<String, String> environment) {
        String xdg = environment.getOrDefault("XDG_CACHE_HOME", "");
        Path base = !xdg.isEmpty() && Path.of(xdg).isAbsolute()
                ? Path.of(xdg)
                : Path.of(System.getProperty("user.home"), ".cache");
        return base.resolve("tollivar");
    }

    static Path indexFolder(Path cacheRoot, Path searchFolder, String analyzerKey) {
        return cacheRoot.resolve("index").resolve(hash(searchFolder.toString()) + "-" + analyzerKey);
    }

    private static String hash(String text) {
        try {
            byte[] digest = MessageDigest.getInstance("SHA-256").digest(text.getBytes(StandardCharsets.UTF_8));
            return HexFormat.of().formatHex(digest, 0, 16);
        } catch (NoSuchAlgorithmException e) {
            throw new IllegalStateException("SHA-256 is part of every JDK", e);
        }
    }
}

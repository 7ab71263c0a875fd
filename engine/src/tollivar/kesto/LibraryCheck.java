package tollivar.kesto;

import java.io.IOException;
import java.net.URI;
import java.net.URISyntaxException;
import java.nio.file.FileSystemNotFoundException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.security.CodeSource;
import java.util.Optional;
import java.util.jar.Attributes;
import java.util.jar.JarFile;

/**
 * The libraries named in the jar's manifest. Java skips a Class-Path entry whose file is gone
 * (a system update renamed or removed it) without a word and fails only when a class from it is
 * first needed; checking them up front names the missing file instead. This class uses nothing
 * but the JDK, so it runs even when every library is missing.
 */
final class LibraryCheck {
    private LibraryCheck() {
    }

    /** The first library the running jar names that is missing; empty when all are there or no jar runs. */
    static Optional<String> firstMissingOfRunningJar() throws IOException {
        Optional<Path> jar = runningJar();
        if (jar.isEmpty()) {
            return Optional.empty();
        }
        try (JarFile file = new JarFile(jar.get().toFile())) {
            String classPath = file.getManifest() == null
                    ? null
                    : file.getManifest().getMainAttributes().getValue(Attributes.Name.CLASS_PATH);
            return firstMissing(classPath == null ? "" : classPath, jar.get().toUri());
        }
    }

    /** The first entry of a manifest Class-Path, resolved against the jar's location, that is not a file. */
    static Optional<String> firstMissing(String classPath, URI jar) {
        for (String entry : classPath.strip().split("\\s+")) {
            if (entry.isEmpty()) {
                continue;
            }
            Optional<Path> library = localFile(jar.resolve(entry));
            if (library.isEmpty() || !Files.isRegularFile(library.get())) {
                return Optional.of(library.map(Path::toString).orElse(entry));
            }
        }
        return Optional.empty();
    }

    private static Optional<Path> runningJar() {
        CodeSource source = LibraryCheck.class.getProtectionDomain().getCodeSource();
        if (source == null) {
            return Optional.empty();
        }
        try {
            return localFile(source.getLocation().toURI()).filter(Files::isRegularFile);
        } catch (URISyntaxException e) {
            return Optional.empty();
        }
    }

    private static Optional<Path> localFile(URI uri) {
        try {
            return Optional.of(Path.of(uri));
        } catch (IllegalArgumentException | FileSystemNotFoundException e) {
            return Optional.empty();
        }
    }
}

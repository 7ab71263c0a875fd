package tollivar.kesto;

import java.io.IOException;
import java.nio.file.FileSystemLoopException;
import java.nio.file.FileVisitOption;
import java.nio.file.FileVisitResult;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.SimpleFileVisitor;
import java.nio.file.attribute.BasicFileAttributes;
import java.util.EnumSet;
import java.util.HashSet;
import java.util.LinkedHashMap;
import java.util.Map;
import java.util.Optional;
import java.util.Set;

/**
 * Lists the documents under the search folder with their stamps. Symbolic links are
 * followed, but a link back into its own ancestry is reported by the walk and skipped.
 * Hidden files and folders (leading dot) are left out.
 */
final class FolderScanner {
    private final Path root;
    private final Set<Path> reportedCycles = new HashSet<>();

    FolderScanner(Path root) {
        this.root = root;
    }

    /** Absolute path to stamp in walk order, or empty when the folder itself cannot be read. */
    Optional<Map<String, FileStamp>> scan() {
        if (!Files.isDirectory(root) || !Files.isReadable(root)) {
            return Optional.empty();
        }
        Map<String, FileStamp> found = new LinkedHashMap<>();
        try {
            Files.walkFileTree(root, EnumSet.of(FileVisitOption.FOLLOW_LINKS), Integer.MAX_VALUE, new Collector(found));
        } catch (IOException e) {
            Log.problem("scan of " + root + " failed", e);
            return Optional.empty();
        }
        return Optional.of(found);
    }

    private final class Collector extends SimpleFileVisitor<Path> {
        private final Map<String, FileStamp> found;

        Collector(Map<String, FileStamp> found) {
            this.found = found;
        }

        @Override
        public FileVisitResult preVisitDirectory(Path dir, BasicFileAttributes attributes) {
            return dir.equals(root) || !isHidden(dir) ? FileVisitResult.CONTINUE : FileVisitResult.SKIP_SUBTREE;
        }

        @Override
        public FileVisitResult visitFile(Path file, BasicFileAttributes attributes) {
            if (attributes.isRegularFile() && !isHidden(file) && DocumentTypes.isDocument(file)) {
                found.put(file.toString(), new FileStamp(attributes.size(), attributes.lastModifiedTime().toMillis()));
            }
            return FileVisitResult.CONTINUE;
        }

        @Override
        public FileVisitResult visitFileFailed(Path file, IOException problem) {
            if (problem instanceof FileSystemLoopException && reportedCycles.add(file)) {
                Log.info("not following link cycle at " + file);
            }
            return FileVisitResult.CONTINUE;
        }

        @Override
        public FileVisitResult postVisitDirectory(Path dir, IOException problem) {
            return FileVisitResult.CONTINUE;
        }
    }

    private static boolean isHidden(Path path) {
        Path name = path.getFileName();
        return name != null && name.toString().startsWith(".");
    }
}

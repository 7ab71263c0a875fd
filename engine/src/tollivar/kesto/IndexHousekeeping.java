package tollivar.kesto;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.attribute.FileTime;
import java.time.Duration;
import java.time.Instant;
import java.util.Comparator;
import java.util.List;
import java.util.stream.Stream;
import org.apache.lucene.index.IndexWriter;
import org.apache.lucene.store.Directory;
import org.apache.lucene.store.FSDirectory;
import org.apache.lucene.store.LockObtainFailedException;

/**
 * Every search folder and language gets an index of its own, so indexes of folders no longer
 * shared pile up. Each engine marks its index as used when it opens it; indexes no engine has
 * opened for {@link #UNUSED_FOR} are removed, unless an engine holds one open right now.
 */
final class IndexHousekeeping {
    static final Duration UNUSED_FOR = Duration.ofDays(30);
    private static final String USED_MARK = "last-used";

    private IndexHousekeeping() {
    }

    static void markUsed(Path index) {
        try {
            Path mark = index.resolve(USED_MARK);
            if (!Files.exists(mark)) {
                Files.createFile(mark);
            }
            Files.setLastModifiedTime(mark, FileTime.from(Instant.now()));
        } catch (IOException e) {
            Log.problem("cannot mark " + index + " as used", e);
        }
    }

    /** Removes the folders under {@code root}, other than {@code keep}, last used longer than {@code unusedFor} ago. */
    static void removeUnused(Path root, Path keep, Duration unusedFor) {
        Instant oldest = Instant.now().minus(unusedFor);
        List<Path> indexes;
        try (Stream<Path> entries = Files.list(root)) {
            indexes = entries.filter(Files::isDirectory).filter(index -> !index.equals(keep)).toList();
        } catch (IOException e) {
            return; // no indexes yet, or none we may look at
        }
        for (Path index : indexes) {
            try {
                if (lastUsed(index).isBefore(oldest) && !inUse(index)) {
                    delete(index);
                    Log.info("removed index unused since " + unusedFor.toDays() + " days: " + index);
                }
            } catch (IOException e) {
                Log.problem("cannot remove unused index " + index, e);
            }
        }
    }

    /** When an engine last opened it; for indexes older than the mark, when it last changed. */
    private static Instant lastUsed(Path index) throws IOException {
        Path mark = index.resolve(USED_MARK);
        return Files.getLastModifiedTime(Files.exists(mark) ? mark : index).toInstant();
    }

    private static boolean inUse(Path index) throws IOException {
        try (Directory directory = FSDirectory.open(index)) {
            directory.obtainLock(IndexWriter.WRITE_LOCK_NAME).close();
            return false;
        } catch (LockObtainFailedException e) {
            return true;
        }
    }

    private static void delete(Path index) throws IOException {
        try (Stream<Path> all = Files.walk(index)) {
            for (Path path : (Iterable<Path>) all.sorted(Comparator.reverseOrder())::iterator) {
                Files.delete(path);
            }
        }
    }
}

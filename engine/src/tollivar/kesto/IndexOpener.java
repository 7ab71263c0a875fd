package tollivar.kesto;

import java.io.IOException;
import java.io.InterruptedIOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.time.Duration;
import java.util.stream.Stream;
import org.apache.lucene.analysis.Analyzer;
import org.apache.lucene.index.CorruptIndexException;
import org.apache.lucene.index.IndexFormatTooNewException;
import org.apache.lucene.index.IndexFormatTooOldException;
import org.apache.lucene.index.IndexWriter;
import org.apache.lucene.index.IndexWriterConfig;
import org.apache.lucene.store.ByteBuffersDirectory;
import org.apache.lucene.store.Directory;
import org.apache.lucene.store.FSDirectory;
import org.apache.lucene.store.LockObtainFailedException;

/**
 * Opens the index writer. A damaged or foreign-format index on disk (including one written
 * with a codec this build does not know) is rebuilt from scratch. An engine that is still
 * closing the same index (a restart right after the previous engine was stopped) is waited
 * for, up to a limit. When the cache folder cannot hold an index at all (unwritable, or locked
 * for longer than that by another engine) the engine still works, with an index in memory that
 * lasts for this run.
 */
final class IndexOpener {
    private static final double RAM_BUFFER_MB = 48;
    private static final long LOCK_RETRY_MILLIS = 100;

    private IndexOpener() {
    }

    static IndexWriter open(Path folder, Analyzer analyzer, Duration lockWait) throws IOException {
        try {
            return openWaitingForLock(folder, analyzer, lockWait);
        } catch (IOException e) {
            Log.problem("cannot keep an index in " + folder + ", indexing in memory", e);
            return writer(new ByteBuffersDirectory(), analyzer);
        }
    }

    private static IndexWriter openWaitingForLock(Path folder, Analyzer analyzer, Duration lockWait)
            throws IOException {
        long deadline = System.nanoTime() + lockWait.toNanos();
        while (true) {
            try {
                return openOrRebuild(folder, analyzer);
            } catch (LockObtainFailedException e) {
                if (System.nanoTime() - deadline >= 0) {
                    throw e;
                }
                pause();
            }
        }
    }

    private static void pause() throws InterruptedIOException {
        try {
            Thread.sleep(LOCK_RETRY_MILLIS);
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
            throw new InterruptedIOException("interrupted while waiting for the index lock");
        }
    }

    private static IndexWriter openOrRebuild(Path folder, Analyzer analyzer) throws IOException {
        Files.createDirectories(folder);
        try {
            return writer(FSDirectory.open(folder), analyzer);
        } catch (CorruptIndexException | IndexFormatTooOldException | IndexFormatTooNewException
                | IllegalArgumentException e) {
            Log.problem("rebuilding unreadable index in " + folder, e);
            deleteFiles(folder);
            return writer(FSDirectory.open(folder), analyzer);
        }
    }

    private static IndexWriter writer(Directory directory, Analyzer analyzer) throws IOException {
        IndexWriterConfig config = new IndexWriterConfig(analyzer)
                .setOpenMode(IndexWriterConfig.OpenMode.CREATE_OR_APPEND)
                .setRAMBufferSizeMB(RAM_BUFFER_MB)
                .setCodec(new KestoCodec());
        try {
            return new IndexWriter(directory, config);
        } catch (IOException | RuntimeException e) {
            directory.close();
            throw e;
        }
    }

    private static void deleteFiles(Path folder) throws IOException {
        try (Stream<Path> files = Files.list(folder)) {
            for (Path file : (Iterable<Path>) files::iterator) {
                Files.deleteIfExists(file);
            }
        }
    }
}

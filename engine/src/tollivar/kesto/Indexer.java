package tollivar.kesto;

import java.io.IOException;
import java.nio.file.Path;
import java.time.Duration;
import java.util.Iterator;
import java.util.Map;
import java.util.Optional;
import java.util.concurrent.TimeoutException;
import org.apache.lucene.index.IndexWriter;
import org.apache.lucene.index.Term;
import org.apache.lucene.search.IndexSearcher;
import org.apache.lucene.search.ReferenceManager;

/**
 * Brings the index in line with the folder, one pass at a time: files that are new or whose
 * size or modification time changed are (re)indexed, files gone from disk are dropped.
 * Passes run on one background thread; searches see the progress through periodic refreshes.
 * A file whose text cannot be extracted is still indexed (by name, with its stamp) so that
 * it is not retried on every pass, only when it changes.
 */
final class Indexer {
    private static final long COMMIT_EVERY_NANOS = Duration.ofSeconds(15).toNanos();

    private final IndexWriter writer;
    private final ReferenceManager<IndexSearcher> searchers;
    private final FolderScanner scanner;
    private final ExtractionRunner extraction;
    private Map<String, FileStamp> indexed;
    private boolean folderMissingReported;
    private volatile boolean stopped;
    private int completedPasses;
    private PassStats lastPass;

    Indexer(IndexWriter writer, ReferenceManager<IndexSearcher> searchers, FolderScanner scanner,
            ExtractionRunner extraction) {
        this.writer = writer;
        this.searchers = searchers;
        this.scanner = scanner;
        this.extraction = extraction;
    }

    /** One pass; problems are logged, never thrown, so the periodic schedule keeps running. */
    void runPass() {
        try {
            sync().ifPresent(this::publish);
        } catch (IOException | RuntimeException e) {
            if (!stopped) {
                Log.problem("indexing pass failed", e);
            }
        }
    }

    /** Makes a running pass stop after the current file. */
    void stop() {
        stopped = true;
    }

    /** Waits until at least {@code count} passes have completed and returns the latest one's stats. */
    synchronized PassStats awaitPasses(int count, Duration timeout) throws InterruptedException, TimeoutException {
        long deadline = System.nanoTime() + timeout.toNanos();
        while (completedPasses < count) {
            long left = deadline - System.nanoTime();
            if (left <= 0) {
                throw new TimeoutException(completedPasses + " of " + count + " indexing passes completed");
            }
            wait(Math.max(1, left / 1_000_000));
        }
        return lastPass;
    }

    private synchronized void publish(PassStats stats) {
        if (stats.changedIndex() || completedPasses == 0) {
            Log.info("pass: " + stats);
        }
        lastPass = stats;
        completedPasses++;
        notifyAll();
    }

    private Optional<PassStats> sync() throws IOException {
        long start = System.nanoTime();
        if (indexed == null) {
            indexed = readIndexedFiles();
        }
        Optional<Map<String, FileStamp>> onDisk = scanner.scan();
        reportFolderState(onDisk.isPresent());
        Tally tally = new Tally();
        if (onDisk.isEmpty() || !indexChanged(onDisk.get(), tally)) {
            return Optional.empty();
        }
        tally.removed = removeMissing(onDisk.get());
        if (tally.indexed + tally.removed > 0) {
            writer.commit();
        }
        searchers.maybeRefreshBlocking();
        long millis = (System.nanoTime() - start) / 1_000_000;
        return Optional.of(new PassStats(onDisk.get().size(), tally.indexed, tally.unreadable, tally.removed, millis));
    }

    /** Indexes new and changed files; false when stopped midway. */
    private boolean indexChanged(Map<String, FileStamp> onDisk, Tally tally) throws IOException {
        long lastCommit = System.nanoTime();
        for (Map.Entry<String, FileStamp> file : onDisk.entrySet()) {
            if (stopped) {
                return false;
            }
            if (!file.getValue().equals(indexed.get(file.getKey()))) {
                tally.indexed++;
                tally.unreadable += index(file.getKey(), file.getValue()) ? 0 : 1;
                lastCommit = commitIfDue(lastCommit);
            }
        }
        return true;
    }

    /** Whether the file's text was extracted. */
    private boolean index(String path, FileStamp stamp) throws IOException {
        Path file = Path.of(path);
        TextExtractor extractor = DocumentTypes.extractorFor(file).orElseThrow();
        Optional<String> text = extraction.extract(file, extractor);
        if (stopped) {
            return false;
        }
        try {
            writer.updateDocument(new Term(IndexFields.PATH, path), IndexFields.document(path, stamp, text.orElse("")));
            indexed.put(path, stamp);
        } catch (IllegalArgumentException e) {
            Log.problem("skipped " + path, e);
        }
        return text.isPresent();
    }

    private int removeMissing(Map<String, FileStamp> onDisk) throws IOException {
        int removed = 0;
        for (Iterator<String> paths = indexed.keySet().iterator(); paths.hasNext(); ) {
            String path = paths.next();
            if (!onDisk.containsKey(path)) {
                writer.deleteDocuments(new Term(IndexFields.PATH, path));
                paths.remove();
                removed++;
            }
        }
        return removed;
    }

    /** Commits now and then during a long pass so that a restart does not start over. */
    private long commitIfDue(long lastCommit) throws IOException {
        if (System.nanoTime() - lastCommit < COMMIT_EVERY_NANOS) {
            return lastCommit;
        }
        writer.commit();
        return System.nanoTime();
    }

    private Map<String, FileStamp> readIndexedFiles() throws IOException {
        IndexSearcher searcher = searchers.acquire();
        try {
            return IndexedFiles.read(searcher.getIndexReader());
        } finally {
            searchers.release(searcher);
        }
    }

    /** Says once, not every pass, that the folder is unavailable; its documents stay indexed meanwhile. */
    private void reportFolderState(boolean available) {
        if (!available && !folderMissingReported) {
            Log.info("search folder unavailable; keeping the index as it is");
        }
        folderMissingReported = !available;
    }

    /** Counts of the pass in progress. */
    private static final class Tally {
        private int indexed;
        private int unreadable;
        private int removed;
    }
}

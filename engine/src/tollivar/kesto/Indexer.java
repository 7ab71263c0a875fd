package tollivar.kesto;

import java.io.IOException;
import java.time.Duration;
import java.util.Iterator;
import java.util.List;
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
 * it is not retried on every pass, only when it changes. Nothing one file does ends a pass.
 * When this process cannot go on indexing (the index writer closed itself, or too many
 * parsers hang), it commits what it can and asks for a restart.
 */
final class Indexer {
    private static final long COMMIT_EVERY_NANOS = Duration.ofSeconds(15).toNanos();

    private final IndexWriter writer;
    private final ReferenceManager<IndexSearcher> searchers;
    private final FolderScanner scanner;
    private final DocumentWriter documents;
    private final ExtractionRunner extraction;
    private final SkippedFiles skipped;
    private final StatusReport status;
    private final Runnable restart;
    private Map<String, FileStamp> indexed;
    private boolean folderMissingReported;
    private volatile boolean stopped;
    private int completedPasses;
    private PassStats lastPass;

    Indexer(IndexWriter writer, ReferenceManager<IndexSearcher> searchers, FolderScanner scanner,
            DocumentWriter documents, ExtractionRunner extraction, SkippedFiles skipped, StatusReport status,
            Runnable restart) {
        this.writer = writer;
        this.searchers = searchers;
        this.scanner = scanner;
        this.documents = documents;
        this.extraction = extraction;
        this.skipped = skipped;
        this.status = status;
        this.restart = restart;
    }

    /** One pass; problems are logged, never thrown, so the periodic schedule keeps running. */
    void runPass() {
        try {
            sync().ifPresent(this::publish);
        } catch (Exception | Error e) {
            if (!stopped) {
                Log.problem("indexing pass failed", e);
                restartIfWriterClosed();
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
        if (onDisk.isEmpty()) {
            status.ready(indexed.size());
            return Optional.empty();
        }
        List<Map.Entry<String, FileStamp>> changed = changedFiles(onDisk.get());
        Tally tally = new Tally(onDisk.get().size(), changed.size());
        if (!indexChanged(changed, tally)) {
            return Optional.empty();
        }
        tally.removed = removeMissing(onDisk.get());
        if (tally.indexed + tally.removed > 0) {
            writer.commit();
        }
        skipped.clear(); // whatever was skipped before is committed now, or its file changed
        searchers.maybeRefreshBlocking();
        status.ready(tally.files);
        long millis = (System.nanoTime() - start) / 1_000_000;
        return Optional.of(new PassStats(tally.files, tally.indexed, tally.unreadable, tally.removed, millis));
    }

    /** The files on disk that are new or changed since they were indexed. */
    private List<Map.Entry<String, FileStamp>> changedFiles(Map<String, FileStamp> onDisk) {
        return onDisk.entrySet().stream().filter(file -> !file.getValue().equals(indexed.get(file.getKey())))
                .toList();
    }

    /** Indexes the new and changed files; false when stopped midway. */
    private boolean indexChanged(List<Map.Entry<String, FileStamp>> changed, Tally tally) throws IOException {
        long lastCommit = System.nanoTime();
        for (Map.Entry<String, FileStamp> file : changed) {
            if (stopped) {
                return false;
            }
            status.indexing(tally.searchable(), tally.files);
            tally.indexed++;
            tally.unreadable += index(file.getKey(), file.getValue()) ? 0 : 1;
            if (stopped || restartNeeded()) {
                return false;
            }
            lastCommit = commitIfDue(lastCommit);
        }
        return true;
    }

    /** Whether the file's text was indexed. An Error skips the file, not the pass. */
    private boolean index(String path, FileStamp stamp) throws IOException {
        try {
            Optional<String> text = skipped.contains(path, stamp) ? Optional.empty() : documents.text(path, stamp);
            if (stopped) {
                return false;
            }
            documents.write(path, stamp, text.orElse(""));
            indexed.put(path, stamp);
            return text.isPresent();
        } catch (Error e) {
            skip(path, stamp, e);
            return false;
        }
    }

    /** Logs the file once and indexes it by name only; if the index cannot take even that now, the next run will. */
    private void skip(String path, FileStamp stamp, Error error) {
        Log.problem("skipped " + path, error);
        indexed.put(path, stamp);
        try {
            documents.write(path, stamp, "");
        } catch (Exception | Error e) {
            skipped.add(path, stamp);
        }
    }

    private boolean restartNeeded() throws IOException {
        if (restartIfWriterClosed()) {
            return true;
        }
        if (!extraction.tooManyAbandoned()) {
            return false;
        }
        writer.commit();
        requestRestart("more than " + ExtractionRunner.MAX_ABANDONED + " parsers hang");
        return true;
    }

    private boolean restartIfWriterClosed() {
        if (writer.isOpen()) {
            return false;
        }
        Throwable cause = writer.getTragicException();
        requestRestart("the index closed itself" + (cause == null ? "" : " after " + cause));
        return true;
    }

    private void requestRestart(String reason) {
        Log.info("restarting: " + reason);
        stopped = true;
        restart.run();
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
        private final int files;
        private final int changed;
        private int indexed;
        private int unreadable;
        private int removed;

        Tally(int files, int changed) {
            this.files = files;
            this.changed = changed;
        }

        /** Files on disk whose current version is in the index. */
        int searchable() {
            return files - changed + indexed;
        }
    }
}

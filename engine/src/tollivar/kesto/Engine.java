package tollivar.kesto;

import java.io.IOException;
import java.nio.file.Path;
import java.util.List;
import java.util.concurrent.Executors;
import java.util.concurrent.ScheduledExecutorService;
import java.util.concurrent.TimeUnit;
import org.apache.lucene.index.IndexWriter;
import org.apache.lucene.search.IndexSearcher;
import org.apache.lucene.search.SearcherManager;

/**
 * The search engine proper: an on-disk index kept in line with the search folder by a
 * background indexer, and searches against near-real-time readers of that index, so
 * queries are answered from whatever is indexed so far.
 */
final class Engine implements AutoCloseable {
    private static final long REFRESH_EVERY_MILLIS = 1000;
    private static final long CLOSE_WAIT_SECONDS = 20;

    private final IndexWriter writer;
    private final SearcherManager searchers;
    private final HitFinder finder;
    private final Indexer indexer;
    private final ExtractionRunner extraction;
    private final ScheduledExecutorService background = Executors.newScheduledThreadPool(2, task -> {
        Thread thread = new Thread(task, "kesto-index");
        thread.setDaemon(true);
        return thread;
    });

    private Engine(EngineConfig config, LanguageAnalyzer language, IndexWriter writer, SkippedFiles skipped,
            StatusReport status, Runnable restart) throws IOException {
        this.writer = writer;
        this.searchers = new SearcherManager(writer, null);
        this.finder = new HitFinder(language.analyzer());
        this.extraction = new ExtractionRunner(config.extractionTimeout(), IndexFields.MAX_TEXT_CHARS);
        DocumentWriter documents =
                new DocumentWriter(writer, extraction, config.extractors(), config.maxWholeFileBytes());
        this.indexer = new Indexer(writer, searchers, new FolderScanner(config.folder()), documents, extraction,
                skipped, status, restart);
    }

    /**
     * Opens the index of the folder and language and starts indexing. {@code restart} is called
     * (once, from the indexing thread) when this process cannot go on indexing and should be
     * replaced by a fresh one; see {@link Indexer}.
     */
    static Engine start(EngineConfig config, StatusReport status, Runnable restart) throws IOException {
        LanguageAnalyzer language = LanguageAnalyzer.forCode(config.language());
        Path folder = IndexLocation.indexFolder(config.cacheRoot(), config.folder(), language.key());
        IndexWriter writer = IndexOpener.open(folder, language.analyzer(), config.lockWait());
        IndexHousekeeping.markUsed(folder);
        IndexHousekeeping.removeUnused(folder.getParent(), folder, IndexHousekeeping.UNUSED_FOR);
        Engine engine;
        try {
            engine = new Engine(config, language, writer, new SkippedFiles(folder), status, restart);
        } catch (IOException | RuntimeException e) {
            writer.rollback();
            throw e;
        }
        engine.background.scheduleWithFixedDelay(
                engine.indexer::runPass, 0, config.rescanEvery().toMillis(), TimeUnit.MILLISECONDS);
        engine.background.scheduleAtFixedRate(
                engine::refresh, REFRESH_EVERY_MILLIS, REFRESH_EVERY_MILLIS, TimeUnit.MILLISECONDS);
        return engine;
    }

    List<Hit> search(String query) throws IOException {
        IndexSearcher searcher = searchers.acquire();
        try {
            return finder.find(searcher, query);
        } finally {
            searchers.release(searcher);
        }
    }

    Indexer indexer() {
        return indexer;
    }

    /**
     * Stops indexing and saves what is indexed. The commit is followed by a rollback rather
     * than a close, which would wait for background merges to finish; the rollback aborts them,
     * losing nothing because everything was just committed.
     */
    @Override
    public void close() {
        indexer.stop();
        extraction.shutdown();
        background.shutdown();
        try {
            background.awaitTermination(CLOSE_WAIT_SECONDS, TimeUnit.SECONDS);
            searchers.close();
            writer.commit();
            writer.rollback();
            writer.getDirectory().close();
        } catch (IOException | RuntimeException e) {
            Log.problem("closing the index", e);
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
        }
    }

    private void refresh() {
        try {
            searchers.maybeRefresh();
        } catch (IOException | RuntimeException e) {
            Log.problem("refreshing searchers", e);
        }
    }
}

package tollivar.kesto;

import java.io.IOException;
import java.io.RandomAccessFile;
import java.nio.file.Files;
import java.nio.file.Path;
import java.time.Duration;
import java.util.List;
import java.util.Optional;
import java.util.concurrent.atomic.AtomicInteger;
import java.util.function.Function;
import org.apache.lucene.analysis.standard.StandardAnalyzer;
import org.apache.lucene.index.IndexWriter;
import org.apache.lucene.index.IndexWriterConfig;
import org.apache.lucene.search.SearcherManager;
import org.apache.lucene.store.ByteBuffersDirectory;

/** Files that make indexing fail, hang or run out of memory cost only themselves. */
public final class IndexingFailuresTest {
    private static final Duration WAIT = Duration.ofSeconds(60);

    public void testAnErrorWhileIndexingSkipsOnlyItsFileOnce() throws Exception {
        try (TempFolder docs = new TempFolder(); TempFolder cache = new TempFolder()) {
            Path good = Fixtures.write(docs.resolve("good.txt"), "plum");
            Path parserError = Fixtures.write(docs.resolve("parser-error.txt"), "quince");
            Path indexingError = Fixtures.write(docs.resolve("indexing-error.txt"), "raisin");
            AtomicInteger parserCalls = new AtomicInteger();
            AtomicInteger indexingCalls = new AtomicInteger();
            Function<Path, Optional<TextExtractor>> extractors = file -> {
                if (file.equals(indexingError)) {
                    indexingCalls.incrementAndGet();
                    throw new StackOverflowError(); // on the indexing thread itself
                }
                if (file.equals(parserError)) {
                    return Optional.of((path, max) -> {
                        parserCalls.incrementAndGet();
                        throw new OutOfMemoryError("Java heap space");
                    });
                }
                return DocumentTypes.extractorFor(file);
            };
            EngineConfig config = config(docs.path, cache.path, Duration.ofMillis(100)).withExtractors(extractors);
            try (Engine engine = start(config)) {
                PassStats first = engine.indexer().awaitPasses(1, WAIT);
                engine.indexer().awaitPasses(4, WAIT);
                Check.equal(3, first.indexed(), "every file indexed");
                Check.equal(List.of(good.toString()), paths(engine.search("plum")), "the good file's text");
                Check.equal(List.of(parserError.toString()), paths(engine.search("parser error")), "by name");
                Check.equal(List.of(indexingError.toString()), paths(engine.search("indexing error")), "by name");
            }
            try (Engine engine = start(config)) {
                engine.indexer().awaitPasses(1, WAIT);
            }
            Check.equal(1, parserCalls.get(), "not tried again in later passes or runs");
            Check.equal(1, indexingCalls.get(), "not tried again in later passes or runs");
        }
    }

    public void testAFileTheIndexCouldNotTakeIsHandedToTheNextRun() throws Exception {
        try (TempFolder docs = new TempFolder(); TempFolder cache = new TempFolder()) {
            Path culprit = Fixtures.write(docs.resolve("culprit.txt"), "sultana");
            Fixtures.write(docs.resolve("other.txt"), "tayberry");
            Path index = IndexLocation.indexFolder(cache.path, docs.path, "eng");
            Files.createDirectories(index);
            AtomicInteger restarts = new AtomicInteger();
            try (IndexWriter writer = new IndexWriter(new ByteBuffersDirectory(),
                    new IndexWriterConfig(new StandardAnalyzer()));
                    SearcherManager searchers = new SearcherManager(writer, null)) {
                // What Lucene does when it runs out of memory inside the writer: it closes itself.
                Function<Path, Optional<TextExtractor>> extractors = file -> {
                    if (file.equals(culprit)) {
                        closeQuietly(writer);
                        throw new OutOfMemoryError("Java heap space");
                    }
                    return DocumentTypes.extractorFor(file);
                };
                ExtractionRunner extraction = new ExtractionRunner(WAIT, IndexFields.MAX_TEXT_CHARS);
                Indexer indexer = new Indexer(writer, searchers, new FolderScanner(docs.path),
                        new DocumentWriter(writer, extraction, extractors, EngineConfig.MAX_WHOLE_FILE_BYTES),
                        extraction, new SkippedFiles(index), new StatusLines().report, restarts::incrementAndGet);
                indexer.runPass();
                extraction.shutdown();
            }
            Check.equal(1, restarts.get(), "a restart is asked for");
            Check.that(Files.exists(index.resolve("skipped.json")), "the file is noted beside the index");

            LoopingParser neverCalled = new LoopingParser();
            neverCalled.release();
            EngineConfig config = config(docs.path, cache.path, Duration.ofMinutes(10))
                    .withExtractors(file -> file.equals(culprit) ? Optional.of(neverCalled)
                            : DocumentTypes.extractorFor(file));
            try (Engine engine = start(config)) {
                engine.indexer().awaitPasses(1, WAIT);
                Check.equal(List.of(culprit.toString()), paths(engine.search("culprit")), "indexed by name");
                Check.equal(1, engine.search("tayberry").size(), "the others with their text");
            }
            Check.equal(0, neverCalled.calls.get(), "the next run does not parse it");
            Check.that(!Files.exists(index.resolve("skipped.json")), "the note goes once the index has the file");
        }
    }

    public void testWholeFileFormatsAboveTheLimitAreIndexedByNameOnly() throws Exception {
        try (TempFolder docs = new TempFolder(); TempFolder cache = new TempFolder()) {
            Path huge = docs.resolve("huge-minutes.rtf");
            try (RandomAccessFile sparse = new RandomAccessFile(huge.toFile(), "rw")) {
                sparse.setLength(200L * 1024 * 1024);
            }
            Path small = Fixtures.write(docs.resolve("small.rtf"), "tangerine");
            AtomicInteger parsedHuge = new AtomicInteger();
            EngineConfig config = config(docs.path, cache.path, Duration.ofMinutes(10)).withExtractors(file -> {
                if (file.equals(huge)) {
                    parsedHuge.incrementAndGet();
                }
                return DocumentTypes.extractorFor(file);
            });
            try (Engine engine = start(config)) {
                PassStats pass = engine.indexer().awaitPasses(1, WAIT);
                Check.equal(1, pass.unreadable(), "the large file has no text");
                Check.equal(List.of(huge.toString()), paths(engine.search("minutes")), "found by name");
                Check.equal(List.of(small.toString()), paths(engine.search("tangerine")), "small ones parsed");
            }
            Check.equal(1, parsedHuge.get(), "its parser was looked up once");
        }
    }

    public void testLoopingParsersRestartTheEngineAndTheirFilesWaitForAChange() throws Exception {
        try (TempFolder docs = new TempFolder(); TempFolder cache = new TempFolder()) {
            int looping = ExtractionRunner.MAX_ABANDONED + 1;
            for (int i = 0; i < looping; i++) {
                Fixtures.write(docs.resolve("crafted-" + i + ".txt"), "ugli");
            }
            LoopingParser loops = new LoopingParser();
            Function<Path, Optional<TextExtractor>> extractors =
                    file -> file.getFileName().toString().startsWith("crafted") ? Optional.of(loops)
                            : DocumentTypes.extractorFor(file);
            EngineConfig config = config(docs.path, cache.path, Duration.ofMinutes(10))
                    .withExtractionTimeout(Duration.ofMillis(200)).withExtractors(extractors);
            AtomicInteger restarts = new AtomicInteger();
            try {
                Engine first = Engine.start(config, new StatusLines().report, restarts::incrementAndGet);
                try {
                    awaitCount(restarts, 1);
                } finally {
                    first.close();
                }
                Check.equal(looping, loops.calls.get(), "each looping parser abandoned once");

                Path changed = docs.resolve("crafted-0.txt");
                Files.writeString(changed, "ugli, now readable");
                try (Engine engine = start(config.withExtractors(DocumentTypes::extractorFor))) {
                    PassStats pass = engine.indexer().awaitPasses(1, WAIT);
                    Check.equal(1, pass.indexed(), "only the changed file is tried again");
                    Check.equal(List.of(changed.toString()), paths(engine.search("readable")), "its text");
                    Check.equal(looping, engine.search("crafted").size(), "all found by name");
                }
            } finally {
                loops.release();
            }
            Check.equal(1, restarts.get(), "one restart");
        }
    }

    private static void closeQuietly(IndexWriter writer) {
        try {
            writer.rollback();
        } catch (IOException e) {
            throw new IllegalStateException(e);
        }
    }

    private static void awaitCount(AtomicInteger counter, int count) throws InterruptedException {
        long deadline = System.nanoTime() + WAIT.toNanos();
        while (counter.get() < count && System.nanoTime() < deadline) {
            Thread.sleep(20);
        }
        Check.equal(count, counter.get(), "count");
    }

    private static Engine start(EngineConfig config) throws IOException {
        return Engine.start(config, new StatusLines().report, () -> { });
    }

    private static EngineConfig config(Path docs, Path cache, Duration rescan) {
        return EngineConfig.standard(docs, "eng", cache).withRescanEvery(rescan)
                .withExtractionTimeout(Duration.ofSeconds(30));
    }

    private static List<String> paths(List<Hit> hits) {
        return hits.stream().map(Hit::path).toList();
    }
}

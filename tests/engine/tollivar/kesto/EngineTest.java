package tollivar.kesto;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.time.Duration;
import java.util.List;
import java.util.Map;

/** Indexing a folder and searching it, in process, with the index in a temporary cache folder. */
public final class EngineTest {
    private static final Duration WAIT = Duration.ofSeconds(60);
    private static final Duration FAST_RESCAN = Duration.ofMillis(200);
    private static final Duration SLOW_RESCAN = Duration.ofMinutes(10);
    private static final Runnable NO_RESTART = () -> { };

    public void testFindsEveryKindByContentAndFilesByName() throws Exception {
        Map<String, String> wordByExtension = Map.of("txt", "zebrafinch", "rtf", "vermilion", "pdf", "heliotrope",
                "docx", "marmalade", "xlsx", "quokka", "xls", "sassafras", "pptx", "tamarind", "ppt", "rambutan");
        try (TempFolder docs = new TempFolder(); TempFolder cache = new TempFolder()) {
            for (Map.Entry<String, String> kind : wordByExtension.entrySet()) {
                Fixtures.write(docs.resolve("kinds/sample." + kind.getKey()), "common " + kind.getValue() + " words");
            }
            Fixtures.write(docs.resolve("quarterly_budget-draft.txt"), "nothing about the name in here");
            Files.writeString(docs.resolve("broken.pdf"), "not a pdf at all");
            Fixtures.write(docs.resolve(".secret.txt"), "hiddenword");
            Fixtures.write(docs.resolve(".private/inside.txt"), "hiddenword");
            Files.writeString(docs.resolve("notes.md"), "hiddenword");
            Files.createSymbolicLink(docs.resolve("kinds/loop"), docs.path);
            try (Engine engine = start(docs.path, cache.path, SLOW_RESCAN)) {
                PassStats first = engine.indexer().awaitPasses(1, WAIT);
                Check.equal(1, first.unreadable(), "only the broken pdf is unreadable");
                for (Map.Entry<String, String> kind : wordByExtension.entrySet()) {
                    Check.equal(List.of(docs.resolve("kinds/sample." + kind.getKey()).toString()),
                            paths(engine.search(kind.getValue())), kind.getKey() + " found by its word");
                }
                Check.equal(List.of(docs.resolve("quarterly_budget-draft.txt").toString()),
                        paths(engine.search("budget draft")), "found by words of its file name");
                Check.equal(1, engine.search("broken").size(), "an unreadable file is still found by name");
                Check.equal(List.of(), engine.search("hiddenword"), "hidden files and other extensions left out");
                Check.equal(wordByExtension.size(), engine.search("common").size(), "link cycle not followed");
            }
        }
    }

    public void testRestartReindexesOnlyWhatChanged() throws Exception {
        try (TempFolder docs = new TempFolder(); TempFolder cache = new TempFolder()) {
            Path kept = Fixtures.write(docs.resolve("kept.txt"), "apricot");
            Path changed = Fixtures.write(docs.resolve("changed.txt"), "blueberry");
            Path deleted = Fixtures.write(docs.resolve("deleted.txt"), "cranberry");
            try (Engine engine = start(docs.path, cache.path, SLOW_RESCAN)) {
                Check.equal(3, engine.indexer().awaitPasses(1, WAIT).indexed(), "first start indexes all");
            }
            Files.writeString(changed, "damson, a longer text than before");
            Files.delete(deleted);
            Path added = Fixtures.write(docs.resolve("added.txt"), "elderberry");
            try (Engine engine = start(docs.path, cache.path, SLOW_RESCAN)) {
                PassStats pass = engine.indexer().awaitPasses(1, WAIT);
                Check.equal(2, pass.indexed(), "only the changed and the added file are indexed again");
                Check.equal(1, pass.removed(), "the deleted file is dropped");
                Check.equal(List.of(kept.toString()), paths(engine.search("apricot")), "unchanged file still found");
                Check.equal(List.of(changed.toString()), paths(engine.search("damson")), "new text found");
                Check.equal(List.of(added.toString()), paths(engine.search("elderberry")), "added file found");
                Check.equal(List.of(), engine.search("blueberry"), "old text gone");
                Check.equal(List.of(), engine.search("cranberry"), "deleted file gone");
            }
        }
    }

    public void testNoticesChangesWhileRunning() throws Exception {
        try (TempFolder docs = new TempFolder(); TempFolder cache = new TempFolder();
                Engine engine = start(docs.path, cache.path, FAST_RESCAN)) {
            Path doomed = Fixtures.write(docs.resolve("doomed.txt"), "fig");
            engine.indexer().awaitPasses(1, WAIT);
            awaitPaths(engine, "fig", List.of(doomed.toString()));
            Path later = Fixtures.write(docs.resolve("sub/later.docx"), "guava");
            Files.delete(doomed);
            awaitPaths(engine, "guava", List.of(later.toString()));
            awaitPaths(engine, "fig", List.of());
        }
    }

    public void testPassagesAreOneLineAroundTheMatchAndHitsAreCapped() throws Exception {
        try (TempFolder docs = new TempFolder(); TempFolder cache = new TempFolder()) {
            for (int i = 0; i < HitFinder.MAX_HITS + 10; i++) {
                Fixtures.write(docs.resolve("many/doc" + i + ".txt"), "kiwi number " + i);
            }
            String filler = "lorem ipsum dolor sit amet ".repeat(4000);
            Path longFile = Fixtures.write(docs.resolve("long.txt"), filler + "\nthe lychee\nline " + filler);
            try (Engine engine = start(docs.path, cache.path, SLOW_RESCAN)) {
                engine.indexer().awaitPasses(1, WAIT);
                Check.equal(HitFinder.MAX_HITS, engine.search("kiwi").size(), "hits capped");
                Hit hit = engine.search("lychee").get(0);
                Check.equal(longFile.toString(), hit.path(), "absolute path");
                Check.equal("long.txt", hit.name(), "file name");
                Check.that(hit.passage().contains("the lychee line"), "line breaks become spaces: " + hit.passage());
                Check.that(hit.passage().length() <= 600, "long text cut near the match: " + hit.passage().length());
            }
        }
    }

    public void testStatusTellsProgressThenReadiness() throws Exception {
        try (TempFolder docs = new TempFolder(); TempFolder cache = new TempFolder()) {
            for (String name : List.of("a.txt", "b.txt", "c.txt")) {
                Fixtures.write(docs.resolve(name), "words");
            }
            StatusLines first = new StatusLines();
            EngineConfig config = config(docs.path, cache.path, SLOW_RESCAN, "eng");
            try (Engine engine = Engine.start(config, first.report, NO_RESTART)) {
                engine.indexer().awaitPasses(1, WAIT);
            }
            Check.equal(List.of("state indexing 0 3", "state indexing 1 3", "state indexing 2 3", "state ready 3"),
                    first.lines(), "progress, then ready");

            StatusLines second = new StatusLines();
            try (Engine engine = Engine.start(config.withRescanEvery(FAST_RESCAN), second.report, NO_RESTART)) {
                engine.indexer().awaitPasses(1, WAIT);
                Fixtures.write(docs.resolve("d.txt"), "more words");
                long deadline = System.nanoTime() + WAIT.toNanos();
                while (!second.lines().contains("state ready 4") && System.nanoTime() < deadline) {
                    Thread.sleep(50);
                }
            }
            Check.equal(List.of("state ready 3", "state indexing 3 4", "state ready 4"), second.lines(),
                    "a restart with nothing to do is ready at once; a new file is indexed");
        }
    }

    public void testStemmingFollowsTheLanguage() throws Exception {
        try (TempFolder docs = new TempFolder(); TempFolder cache = new TempFolder()) {
            Path file = Fixtures.write(docs.resolve("runner.txt"), "she was running");
            try (Engine english = start(config(docs.path, cache.path, SLOW_RESCAN, "eng"))) {
                english.indexer().awaitPasses(1, WAIT);
                Check.equal(List.of(file.toString()), paths(english.search("runs")), "English stems");
            }
            try (Engine neutral = start(config(docs.path, cache.path, SLOW_RESCAN, "xxx"))) {
                neutral.indexer().awaitPasses(1, WAIT);
                Check.equal(List.of(), neutral.search("runs"), "the standard analyzer does not stem");
                Check.equal(1, neutral.search("running").size(), "a separate index was built");
            }
        }
    }

    public void testMalformedQueriesNeverFail() throws Exception {
        String[] queries = {
            "\"", "\"\"\"", "[", "]", "[\"]", "{}", "(", ")", "((a)", "a))", "a:b", ":", "*", "**", "?", "~",
            "a~", "~2", "\"a b\"~", "+", "-", "|", "+-|", "AND", "OR NOT", "\\", "a\\", "/", "/regex[/",
            "title:\"x", "\u0000", "\uD800", "(".repeat(20_000), "word ".repeat(2000), "ñandú* \"olé",
        };
        try (TempFolder docs = new TempFolder(); TempFolder cache = new TempFolder()) {
            Fixtures.write(docs.resolve("a.txt"), "a b word regex title x");
            try (Engine engine = start(docs.path, cache.path, SLOW_RESCAN)) {
                engine.indexer().awaitPasses(1, WAIT);
                RequestHandler handler = new RequestHandler(engine::search, new ReplyEncoder(ReplyEncoder.MAX_REPLY_BYTES));
                for (String query : queries) {
                    byte[] reply = handler.handle(new Request(Request.PHONE_SEARCH, query.getBytes()));
                    Check.that(Replies.parse(reply).isJsonArray(), "a JSON array for " + abbreviate(query));
                }
                byte[] after = handler.handle(new Request(Request.PHONE_SEARCH, "word".getBytes()));
                Check.equal(1, Replies.parse(after).getAsJsonArray().size(), "searching still works afterwards");
            }
        }
    }

    private static String abbreviate(String text) {
        return text.length() > 20 ? text.substring(0, 20) + "..." : text;
    }

    private static Engine start(Path docs, Path cache, Duration rescan) throws IOException {
        return start(config(docs, cache, rescan, "eng"));
    }

    private static Engine start(EngineConfig config) throws IOException {
        return Engine.start(config, new StatusLines().report, NO_RESTART);
    }

    private static EngineConfig config(Path docs, Path cache, Duration rescan, String language) {
        return EngineConfig.standard(docs, language, cache).withRescanEvery(rescan)
                .withExtractionTimeout(Duration.ofSeconds(30));
    }

    private static List<String> paths(List<Hit> hits) {
        return hits.stream().map(Hit::path).toList();
    }

    private static void awaitPaths(Engine engine, String query, List<String> expected) throws Exception {
        long deadline = System.nanoTime() + WAIT.toNanos();
        while (!paths(engine.search(query)).equals(expected) && System.nanoTime() < deadline) {
            Thread.sleep(100);
        }
        Check.equal(expected, paths(engine.search(query)), "results for " + query);
    }
}

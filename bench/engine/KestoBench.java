package tollivar.kesto;

import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Collections;
import java.util.List;
import java.util.concurrent.TimeUnit;
import java.util.regex.Matcher;
import java.util.regex.Pattern;

/**
 * Measures the engine jar end to end: indexing rate over a generated corpus, query latency
 * through the socket protocol, and the restart time over the unchanged corpus (until it
 * answers with hits, and until it reports itself ready).
 * Usage: KestoBench <kesto.jar> <work folder>
 */
public final class KestoBench {
    private static final int TEXT_FILES = 10_000;
    private static final int PDF_FILES = 200;
    private static final int DOCX_FILES = 200;
    private static final int WARMUP_QUERIES = 200;
    private static final int QUERIES = 2000;
    private static final Pattern PASS = Pattern.compile("pass: (\\d+) files, (\\d+) indexed.* (\\d+) ms");

    private KestoBench() {
    }

    public static void main(String[] args) throws Exception {
        Log.quietLibraries();
        Path jar = Path.of(args[0]);
        Path work = Path.of(args[1]);
        Path corpus = work.resolve("corpus");
        Path cache = Files.createDirectories(work.resolve("cache"));
        CorpusGenerator generator = new CorpusGenerator();
        long start = System.nanoTime();
        int documents = generator.write(corpus, TEXT_FILES, PDF_FILES, DOCX_FILES);
        report("corpus", documents + " documents written in " + (System.nanoTime() - start) / 1_000_000 + " ms");
        try (EngineProcess engine = new EngineProcess(jar, corpus, cache)) {
            EngineProcess.Timed<String> pass = engine.firstPass.get(30, TimeUnit.MINUTES);
            Matcher counts = matchPass(pass.value());
            long indexed = Long.parseLong(counts.group(2));
            long passMillis = Long.parseLong(counts.group(3));
            report("indexing", indexed + " documents in " + passMillis + " ms = "
                    + indexed * 1000 / Math.max(1, passMillis) + " documents/s (" + pass.millis() + " ms from launch, "
                    + "ready reported " + engine.ready.get(1, TimeUnit.MINUTES).millis() + " ms from launch)");
            measureQueries(engine.client, generator);
        }
        try (EngineProcess engine = new EngineProcess(jar, corpus, cache)) {
            String word = generator.randomWord();
            while (Replies.parse(engine.client.ask(1, word)).getAsJsonArray().size() == 0) {
                word = generator.randomWord();
            }
            report("restart", "answered a query with hits " + engine.millisSinceStart() + " ms after launch");
            report("restart", "ready reported " + engine.ready.get(10, TimeUnit.MINUTES).millis() + " ms after launch");
            EngineProcess.Timed<String> pass = engine.firstPass.get(10, TimeUnit.MINUTES);
            report("restart", "folder checked " + pass.millis() + " ms after launch: " + matchPass(pass.value())
                    .group(2) + " documents re-indexed");
        }
    }

    private static void measureQueries(WireClient client, CorpusGenerator generator) throws Exception {
        for (int i = 0; i < WARMUP_QUERIES; i++) {
            client.ask(1, generator.randomWord());
        }
        List<Long> micros = new ArrayList<>(QUERIES);
        long hits = 0;
        for (int i = 0; i < QUERIES; i++) {
            String query = i % 4 == 0 ? generator.randomWord() + " " + generator.randomWord() : generator.randomWord();
            long start = System.nanoTime();
            byte[] reply = i % 2 == 0 ? client.ask(2, "[\"" + query + "\"]") : client.ask(1, query);
            micros.add((System.nanoTime() - start) / 1000);
            hits += Replies.parse(reply).getAsJsonArray().size();
        }
        Collections.sort(micros);
        report("queries", QUERIES + " queries, " + hits / QUERIES + " hits on average: p50 "
                + percentile(micros, 50) + " ms, p99 " + percentile(micros, 99) + " ms, max "
                + percentile(micros, 100) + " ms");
    }

    private static String percentile(List<Long> sortedMicros, int percent) {
        int index = Math.min(sortedMicros.size() - 1, sortedMicros.size() * percent / 100);
        return String.format("%.2f", sortedMicros.get(index) / 1000.0);
    }

    private static Matcher matchPass(String line) {
        Matcher matcher = PASS.matcher(line);
        if (!matcher.find()) {
            throw new IllegalStateException("unexpected pass line: " + line);
        }
        return matcher;
    }

    private static void report(String what, String figures) {
        System.out.println(what + ": " + figures);
    }
}

package tollivar.kesto;

import java.nio.file.Files;
import java.nio.file.Path;
import java.time.Duration;
import java.util.Optional;

/** Text extraction per document kind, its limits, and containment of broken or hanging parsers. */
public final class ExtractionTest {
    private static final int NO_LIMIT = IndexFields.MAX_TEXT_CHARS;

    public void testEveryKindYieldsItsTextWithinTheLimit() throws Exception {
        try (TempFolder folder = new TempFolder()) {
            for (String extension : Fixtures.BY_EXTENSION.keySet()) {
                Path file = Fixtures.write(folder.resolve("sample." + extension.toUpperCase()), "alpha gazpacho omega");
                TextExtractor extractor = DocumentTypes.extractorFor(file).orElseThrow();
                Check.that(extractor.extract(file, NO_LIMIT).contains("gazpacho"), extension + " text extracted");
                Check.that(extractor.extract(file, 8).length() <= 8, extension + " text cut to the limit");
            }
        }
    }

    public void testSpreadsheetNumbersCountButSharedStringIndexesDoNot() throws Exception {
        try (TempFolder folder = new TempFolder()) {
            Path file = Fixtures.write(folder.resolve("sheet.xlsx"), "cell words");
            String text = new OoxmlTextExtractor().extract(file, NO_LIMIT);
            Check.that(text.contains("4711") && text.contains("cell words"), "numbers and strings: " + text);
            Check.that(!text.contains("0\t4711"), "no shared string index: " + text);
        }
    }

    public void testOnlyDocumentExtensionsAreIndexed() {
        String[][] cases = {
            {"report.pdf", "true"}, {"Report.DocX", "true"}, {"a.ppt", "true"}, {"a.doc", "true"},
            {"notes.md", "false"}, {"archive.pdf.zip", "false"}, {"pdf", "false"}, {"txt.", "false"},
        };
        for (String[] c : cases) {
            Check.equal(Boolean.valueOf(c[1]), DocumentTypes.isDocument(Path.of("/x", c[0])), c[0]);
        }
    }

    public void testPlainTextSurvivesInvalidUtf8() throws Exception {
        try (TempFolder folder = new TempFolder()) {
            Path file = folder.resolve("mixed.txt");
            Files.write(file, new byte[] {'o', 'k', ' ', (byte) 0xff, (byte) 0xc3, ' ', 'f', 'i', 'n', 'e'});
            String text = new PlainTextExtractor().extract(file, NO_LIMIT);
            Check.that(text.startsWith("ok ") && text.endsWith(" fine"), "readable parts kept: " + text);
        }
    }

    public void testBrokenAndHangingParsersAreContained() throws Exception {
        try (TempFolder folder = new TempFolder()) {
            Path broken = folder.resolve("broken.pdf");
            Files.writeString(broken, "%PDF-1.4 this is not really a pdf");
            Path good = Fixtures.write(folder.resolve("good.txt"), "still works");
            ExtractionRunner runner = new ExtractionRunner(Duration.ofMillis(300), NO_LIMIT);
            Check.equal(Optional.empty(), runner.extract(broken, DocumentTypes.extractorFor(broken).orElseThrow()),
                    "a parser exception gives no text");
            Check.equal(Optional.empty(), runner.extract(good, ExtractionTest::sleepsUntilInterrupted),
                    "a hanging parser is given up on");
            Check.equal(Optional.of("still works"), runner.extract(good, new PlainTextExtractor()),
                    "extraction goes on after a hang");
            runner.shutdown();
        }
    }

    public void testParsersThatIgnoreTheirInterruptAreCountedUntilTheyEnd() throws Exception {
        try (TempFolder folder = new TempFolder()) {
            Path file = Fixtures.write(folder.resolve("crafted.txt"), "loops");
            ExtractionRunner runner = new ExtractionRunner(Duration.ofMillis(100), NO_LIMIT);
            for (int i = 0; i <= ExtractionRunner.MAX_ABANDONED; i++) {
                Check.equal(Optional.empty(), runner.extract(file, ExtractionTest::sleepsUntilInterrupted),
                        "abandoned");
            }
            Check.that(awaitNotTooMany(runner), "parsers that end on their interrupt are not counted");
            LoopingParser loops = new LoopingParser();
            try {
                for (int i = 0; i < ExtractionRunner.MAX_ABANDONED; i++) {
                    Check.equal(Optional.empty(), runner.extract(file, loops), "abandoned");
                    Check.that(!runner.tooManyAbandoned(), (i + 1) + " looping parsers may stay");
                }
                Check.equal(Optional.empty(), runner.extract(file, loops), "abandoned");
                Check.that(runner.tooManyAbandoned(), "one more is too many");
            } finally {
                loops.release();
            }
            Check.that(awaitNotTooMany(runner), "parsers that ended are not counted");
            Check.equal(ExtractionRunner.MAX_ABANDONED + 1, loops.calls.get(), "each file parsed once");
            runner.shutdown();
        }
    }

    private static String sleepsUntilInterrupted(Path file, int maxChars) throws InterruptedException {
        Thread.sleep(Long.MAX_VALUE);
        return "never";
    }

    private static boolean awaitNotTooMany(ExtractionRunner runner) throws InterruptedException {
        long deadline = System.nanoTime() + Duration.ofSeconds(10).toNanos();
        while (runner.tooManyAbandoned() && System.nanoTime() < deadline) {
            Thread.sleep(20);
        }
        return !runner.tooManyAbandoned();
    }
}

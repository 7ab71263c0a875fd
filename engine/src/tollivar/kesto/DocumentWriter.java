package tollivar.kesto;

import java.io.IOException;
import java.nio.file.Path;
import java.util.Optional;
import java.util.function.Function;
import org.apache.lucene.index.IndexWriter;
import org.apache.lucene.index.Term;

/** Puts one file into the index: with its text when its parser gives it in time, else by name only. */
final class DocumentWriter {
    private final IndexWriter writer;
    private final ExtractionRunner extraction;
    private final Function<Path, Optional<TextExtractor>> extractors;
    private final long maxWholeFileBytes;

    DocumentWriter(IndexWriter writer, ExtractionRunner extraction, Function<Path, Optional<TextExtractor>> extractors,
            long maxWholeFileBytes) {
        this.writer = writer;
        this.extraction = extraction;
        this.extractors = extractors;
        this.maxWholeFileBytes = maxWholeFileBytes;
    }

    /**
     * The file's text; empty when its parser failed or ran out of time, or would have to hold a
     * file too large for the heap. The size is checked before parsing, so such a file is never read.
     */
    Optional<String> text(String path, FileStamp stamp) {
        Path file = Path.of(path);
        TextExtractor extractor = extractors.apply(file).orElseThrow();
        if (extractor.readsWholeFile() && stamp.size() > maxWholeFileBytes) {
            Log.info("indexed by name only: " + path + " is larger than " + (maxWholeFileBytes >> 20) + " MiB");
            return Optional.empty();
        }
        return extraction.extract(file, extractor);
    }

    /** Indexes the file with the given text, or by name only when the index refuses the text. */
    void write(String path, FileStamp stamp, String text) throws IOException {
        try {
            writer.updateDocument(new Term(IndexFields.PATH, path), IndexFields.document(path, stamp, text));
        } catch (IllegalArgumentException e) {
            if (text.isEmpty()) {
                throw e;
            }
            Log.problem("indexed by name only: " + path, e);
            write(path, stamp, "");
        }
    }
}

package tollivar.kesto;

import java.nio.file.Path;

/** Turns one document file into plain text of at most {@code maxChars} chars. */
interface TextExtractor {
    String extract(Path file, int maxChars) throws Exception;

    /** Whether the parser holds the whole file in memory before any text comes out, so size must be capped before. */
    default boolean readsWholeFile() {
        return false;
    }
}

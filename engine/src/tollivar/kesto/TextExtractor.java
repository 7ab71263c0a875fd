package tollivar.kesto;

import java.nio.file.Path;

/** Turns one document file into plain text of at most {@code maxChars} chars. */
interface TextExtractor {
    String extract(Path file, int maxChars) throws Exception;
}

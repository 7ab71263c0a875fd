package tollivar.kesto;

import java.io.IOException;
import java.nio.file.Path;
import org.apache.pdfbox.io.MemoryUsageSetting;
import org.apache.pdfbox.pdmodel.PDDocument;
import org.apache.pdfbox.text.PDFTextStripper;

/** PDF through PDFBox; large files spill to temporary files rather than the heap. */
final class PdfTextExtractor implements TextExtractor {
    private static final long MAX_MAIN_MEMORY_BYTES = 64L * 1024 * 1024;

    @Override
    public String extract(Path file, int maxChars) throws IOException {
        CappedWriter text = new CappedWriter(maxChars);
        try (PDDocument document = PDDocument.load(file.toFile(), MemoryUsageSetting.setupMixed(MAX_MAIN_MEMORY_BYTES))) {
            new PDFTextStripper().writeText(document, text);
        } catch (CappedWriter.Full enough) {
            // the limit is reached; what was collected is the document's text
        }
        return text.toString();
    }
}

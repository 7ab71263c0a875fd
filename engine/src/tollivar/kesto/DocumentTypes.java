package tollivar.kesto;

import java.nio.file.Path;
import java.util.Locale;
import java.util.Map;
import java.util.Optional;

/** Which files are indexed, chosen by extension (any case), and the extractor for each. */
final class DocumentTypes {
    private static final TextExtractor OLE2 = new Ole2TextExtractor();
    private static final TextExtractor OOXML = new OoxmlTextExtractor();
    private static final Map<String, TextExtractor> BY_EXTENSION = Map.of(
            "pdf", new PdfTextExtractor(),
            "txt", new PlainTextExtractor(),
            "rtf", new RtfTextExtractor(),
            "doc", OLE2, "xls", OLE2, "ppt", OLE2,
            "docx", OOXML, "xlsx", OOXML, "pptx", OOXML);

    private DocumentTypes() {
    }

    static boolean isDocument(Path file) {
        return extractorFor(file).isPresent();
    }

    static Optional<TextExtractor> extractorFor(Path file) {
        String name = file.getFileName().toString();
        int dot = name.lastIndexOf('.');
        return dot < 0
                ? Optional.empty()
                : Optional.ofNullable(BY_EXTENSION.get(name.substring(dot + 1).toLowerCase(Locale.ROOT)));
    }
}

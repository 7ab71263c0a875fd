package tollivar.kesto;

import java.io.InputStream;
import java.nio.file.Files;
import java.nio.file.Path;
import javax.swing.text.Document;
import javax.swing.text.rtf.RTFEditorKit;

/** RTF through the JDK's own RTF reader, which builds the whole document in memory. */
final class RtfTextExtractor implements TextExtractor {
    @Override
    public String extract(Path file, int maxChars) throws Exception {
        RTFEditorKit kit = new RTFEditorKit();
        Document document = kit.createDefaultDocument();
        try (InputStream in = Files.newInputStream(file)) {
            kit.read(in, document, 0);
        }
        return document.getText(0, Math.min(document.getLength(), maxChars));
    }

    @Override
    public boolean readsWholeFile() {
        return true;
    }
}

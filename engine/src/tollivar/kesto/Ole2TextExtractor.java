package tollivar.kesto;

import java.nio.file.Path;
import org.apache.poi.extractor.OLE2ExtractorFactory;
import org.apache.poi.extractor.POITextExtractor;
import org.apache.poi.poifs.filesystem.POIFSFileSystem;

/** The binary Office formats (doc, xls, ppt) through POI's OLE2 extractors, which read a file whole. */
final class Ole2TextExtractor implements TextExtractor {
    @Override
    public String extract(Path file, int maxChars) throws Exception {
        try (POIFSFileSystem container = new POIFSFileSystem(file.toFile(), true);
                POITextExtractor extractor = OLE2ExtractorFactory.createExtractor(container)) {
            return TextCut.prefix(extractor.getText(), maxChars);
        }
    }

    @Override
    public boolean readsWholeFile() {
        return true;
    }
}

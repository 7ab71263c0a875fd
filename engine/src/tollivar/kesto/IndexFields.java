package tollivar.kesto;

import java.io.IOException;
import java.nio.file.Path;
import java.util.List;
import org.apache.lucene.document.BinaryDocValuesField;
import org.apache.lucene.document.Document;
import org.apache.lucene.document.Field;
import org.apache.lucene.document.FieldType;
import org.apache.lucene.document.NumericDocValuesField;
import org.apache.lucene.document.StringField;
import org.apache.lucene.document.TextField;
import org.apache.lucene.index.BinaryDocValues;
import org.apache.lucene.index.DocValues;
import org.apache.lucene.index.IndexOptions;
import org.apache.lucene.index.IndexReader;
import org.apache.lucene.index.LeafReaderContext;
import org.apache.lucene.index.ReaderUtil;
import org.apache.lucene.util.BytesRef;

/**
 * How one file is laid out in the index. The path is the key (an exact term). Path, size and
 * modification time are kept as doc values rather than stored fields, so the index's view of
 * the folder (at startup) and the paths of hits (every query) are read without decompressing
 * the stored text, the one stored field.
 */
final class IndexFields {
    static final String PATH = "path";
    static final String SIZE = "size";
    static final String MODIFIED = "mtime";
    static final String NAME = "name";
    static final String CONTENT = "content";
    /** Extracted text beyond this is not indexed, so a giant file cannot exhaust memory. */
    static final int MAX_TEXT_CHARS = 4_000_000;

    /** Stored for passages, with offsets in the postings so passages need no re-analysis. */
    private static final FieldType CONTENT_TYPE = contentType();

    private IndexFields() {
    }

    static Document document(String path, FileStamp stamp, String text) {
        Document document = new Document();
        document.add(new StringField(PATH, path, Field.Store.NO));
        document.add(new BinaryDocValuesField(PATH, new BytesRef(path)));
        document.add(new NumericDocValuesField(SIZE, stamp.size()));
        document.add(new NumericDocValuesField(MODIFIED, stamp.modifiedMillis()));
        document.add(new TextField(NAME, searchableName(path), Field.Store.NO));
        document.add(new Field(CONTENT, text, CONTENT_TYPE));
        return document;
    }

    /** The path of a document, by its index-wide doc id. */
    static String path(IndexReader reader, int doc) throws IOException {
        List<LeafReaderContext> leaves = reader.leaves();
        LeafReaderContext leaf = leaves.get(ReaderUtil.subIndex(doc, leaves));
        BinaryDocValues paths = DocValues.getBinary(leaf.reader(), PATH);
        if (!paths.advanceExact(doc - leaf.docBase)) {
            throw new IOException("document " + doc + " has no path");
        }
        return paths.binaryValue().utf8ToString();
    }

    static String fileName(String path) {
        Path name = Path.of(path).getFileName();
        return name == null ? path : name.toString();
    }

    /** Underscores, dots and dashes separate words in file names; the tokenizer would keep some of them together. */
    private static String searchableName(String path) {
        return fileName(path).replaceAll("[_.\\-]+", " ");
    }

    private static FieldType contentType() {
        FieldType type = new FieldType(TextField.TYPE_STORED);
        type.setIndexOptions(IndexOptions.DOCS_AND_FREQS_AND_POSITIONS_AND_OFFSETS);
        type.freeze();
        return type;
    }
}

package tollivar.kesto;

import java.io.IOException;
import java.util.HashMap;
import java.util.Map;
import org.apache.lucene.index.BinaryDocValues;
import org.apache.lucene.index.DocValues;
import org.apache.lucene.index.IndexReader;
import org.apache.lucene.index.LeafReader;
import org.apache.lucene.index.LeafReaderContext;
import org.apache.lucene.index.NumericDocValues;
import org.apache.lucene.search.DocIdSetIterator;
import org.apache.lucene.util.Bits;

/** Reads which files the index holds, and with which stamps. */
final class IndexedFiles {
    private IndexedFiles() {
    }

    static Map<String, FileStamp> read(IndexReader reader) throws IOException {
        Map<String, FileStamp> files = new HashMap<>();
        for (LeafReaderContext leaf : reader.leaves()) {
            readLeaf(leaf.reader(), files);
        }
        return files;
    }

    private static void readLeaf(LeafReader leaf, Map<String, FileStamp> files) throws IOException {
        BinaryDocValues paths = DocValues.getBinary(leaf, IndexFields.PATH);
        NumericDocValues sizes = DocValues.getNumeric(leaf, IndexFields.SIZE);
        NumericDocValues times = DocValues.getNumeric(leaf, IndexFields.MODIFIED);
        Bits live = leaf.getLiveDocs();
        for (int doc = paths.nextDoc(); doc != DocIdSetIterator.NO_MORE_DOCS; doc = paths.nextDoc()) {
            if ((live == null || live.get(doc)) && sizes.advanceExact(doc) && times.advanceExact(doc)) {
                files.put(paths.binaryValue().utf8ToString(), new FileStamp(sizes.longValue(), times.longValue()));
            }
        }
    }
}

package tollivar.kesto;

import org.apache.lucene.codecs.FilterCodec;
import org.apache.lucene.codecs.StoredFieldsFormat;
import org.apache.lucene.codecs.compressing.CompressingStoredFieldsFormat;
import org.apache.lucene.codecs.compressing.CompressionMode;
import org.apache.lucene.codecs.lucene87.Lucene87Codec;

/**
 * Lucene's default codec with stored fields in small plain-LZ4 chunks. Every hit's stored
 * text is read to find its passage; the default stored fields (LZ4 with preset dictionaries
 * over large blocks) cost about 200 µs per document read here, these about 30 µs.
 * Lucene finds the codec by name when it opens the index (registered in META-INF/services).
 */
public final class KestoCodec extends FilterCodec {
    private static final int CHUNK_BYTES = 16 * 1024;
    private static final int MAX_DOCS_PER_CHUNK = 128;
    private static final int BLOCK_SHIFT = 10;

    private final StoredFieldsFormat storedFields = new CompressingStoredFieldsFormat(
            "KestoStoredFields", CompressionMode.FAST, CHUNK_BYTES, MAX_DOCS_PER_CHUNK, BLOCK_SHIFT);

    public KestoCodec() {
        super("Kesto1", new Lucene87Codec());
    }

    @Override
    public StoredFieldsFormat storedFieldsFormat() {
        return storedFields;
    }
}

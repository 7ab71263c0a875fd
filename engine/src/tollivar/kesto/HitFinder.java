package tollivar.kesto;

import java.io.IOException;
import java.text.BreakIterator;
import java.util.ArrayList;
import java.util.List;
import java.util.Locale;
import java.util.Map;
import org.apache.lucene.analysis.Analyzer;
import org.apache.lucene.queryparser.simple.SimpleQueryParser;
import org.apache.lucene.search.BooleanClause;
import org.apache.lucene.search.IndexSearcher;
import org.apache.lucene.search.Query;
import org.apache.lucene.search.ScoreDoc;
import org.apache.lucene.search.TopDocs;
import org.apache.lucene.search.uhighlight.LengthGoalBreakIterator;
import org.apache.lucene.search.uhighlight.UnifiedHighlighter;

/**
 * Runs a user's query: all its words must occur, each in the text or the file name (a name
 * match weighs more). The simple query syntax never rejects input: stray quotes, brackets
 * and operators are read as plain characters or ignored.
 */
final class HitFinder {
    static final int MAX_HITS = 50;
    private static final int PASSAGE_GOAL_CHARS = 240;
    private static final int MAX_PASSAGE_CHARS = 600;
    /** Where the first match sits in a passage, as a fraction of its length: a little context before it. */
    private static final float MATCH_POSITION = 0.25f;
    private static final Map<String, Float> FIELD_WEIGHTS = Map.of(IndexFields.CONTENT, 1f, IndexFields.NAME, 2f);

    private final Analyzer analyzer;

    HitFinder(Analyzer analyzer) {
        this.analyzer = analyzer;
    }

    List<Hit> find(IndexSearcher searcher, String queryText) throws IOException {
        Query query = parse(queryText);
        TopDocs top = searcher.search(query, MAX_HITS);
        String[] passages = highlighter(searcher).highlight(IndexFields.CONTENT, query, top, 1);
        List<Hit> hits = new ArrayList<>(top.scoreDocs.length);
        for (int i = 0; i < top.scoreDocs.length; i++) {
            hits.add(hit(searcher, top.scoreDocs[i], passages[i]));
        }
        return hits;
    }

    private Query parse(String text) {
        SimpleQueryParser parser = new SimpleQueryParser(analyzer, FIELD_WEIGHTS);
        parser.setDefaultOperator(BooleanClause.Occur.MUST);
        return parser.parse(text);
    }

    private UnifiedHighlighter highlighter(IndexSearcher searcher) {
        UnifiedHighlighter highlighter = new UnifiedHighlighter(searcher, analyzer);
        highlighter.setMaxLength(IndexFields.MAX_TEXT_CHARS);
        highlighter.setBreakIterator(() -> LengthGoalBreakIterator.createClosestToLength(
                BreakIterator.getSentenceInstance(Locale.ROOT), PASSAGE_GOAL_CHARS, MATCH_POSITION));
        highlighter.setFormatter(new PlainPassageFormatter(MAX_PASSAGE_CHARS));
        return highlighter;
    }

    private static Hit hit(IndexSearcher searcher, ScoreDoc scored, String passage) throws IOException {
        String path = IndexFields.path(searcher.getIndexReader(), scored.doc);
        return new Hit(path, IndexFields.fileName(path), passage == null ? "" : passage);
    }
}

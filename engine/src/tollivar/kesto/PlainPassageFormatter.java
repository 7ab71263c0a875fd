package tollivar.kesto;

import org.apache.lucene.search.uhighlight.Passage;
import org.apache.lucene.search.uhighlight.PassageFormatter;

/**
 * Renders the best passage as one plain line: no markup around matched words, line breaks
 * turned into spaces. A passage longer than the limit (text without sentence ends) is cut to
 * a window that starts a little before its first match.
 */
final class PlainPassageFormatter extends PassageFormatter {
    private final int maxChars;

    PlainPassageFormatter(int maxChars) {
        this.maxChars = maxChars;
    }

    @Override
    public String format(Passage[] passages, String content) {
        if (passages.length == 0) {
            return "";
        }
        Passage passage = passages[0];
        int start = passage.getStartOffset();
        int end = passage.getEndOffset();
        if (end - start > maxChars) {
            int anchor = passage.getNumMatches() > 0 ? passage.getMatchStarts()[0] : start;
            start = Math.max(start, anchor - maxChars / 4);
            end = Math.min(end, start + maxChars);
        }
        return TextCut.oneLine(TextCut.slice(content, start, end));
    }
}

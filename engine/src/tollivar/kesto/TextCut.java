package tollivar.kesto;

/** Cutting text at char indexes without splitting a surrogate pair. */
final class TextCut {
    private TextCut() {
    }

    static String prefix(String text, int maxChars) {
        return text.length() <= maxChars ? text : slice(text, 0, maxChars);
    }

    static String slice(String text, int from, int to) {
        int start = Math.max(0, from);
        int end = Math.min(text.length(), to);
        if (start > 0 && start < end && Character.isLowSurrogate(text.charAt(start))) {
            start++;
        }
        if (end < text.length() && end > start && Character.isLowSurrogate(text.charAt(end))) {
            end--;
        }
        return text.substring(start, Math.max(start, end));
    }

    /** Joins the lines of a passage with single spaces. */
    static String oneLine(String text) {
        return text.replaceAll("\\s*\\R\\s*", " ").strip();
    }
}

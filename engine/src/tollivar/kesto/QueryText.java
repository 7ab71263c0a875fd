package tollivar.kesto;

/**
 * The desktop program sends its query as {@code ["..."]} without escaping anything inside,
 * so the query is whatever lies between the first {@code ["} and the last {@code "]}.
 */
final class QueryText {
    private static final String OPEN = "[\"";
    private static final String CLOSE = "\"]";

    private QueryText() {
    }

    static String unwrapDesktop(String payload) {
        int open = payload.indexOf(OPEN);
        int close = payload.lastIndexOf(CLOSE);
        return open >= 0 && close >= open + OPEN.length() ? payload.substring(open + OPEN.length(), close) : payload;
    }
}

package tollivar.kesto;

import java.util.List;
import java.util.logging.Level;
import java.util.logging.Logger;

/** Short diagnostic lines on stderr; the desktop program collects them. */
final class Log {
    /** PDFBox logs every odd glyph through java.util.logging; the loggers are kept so the levels stick. */
    private static final List<Logger> QUIETED = List.of(
            Logger.getLogger("org.apache.pdfbox"), Logger.getLogger("org.apache.fontbox"));

    private Log() {
    }

    static void info(String message) {
        System.err.println("kesto: " + message);
    }

    static void problem(String what, Throwable cause) {
        info(what + ": " + describe(cause));
    }

    /** The kind of a throwable and the first line of its message. */
    static String describe(Throwable cause) {
        String message = cause.getMessage();
        return cause.getClass().getSimpleName() + (message == null ? "" : " " + firstLine(message));
    }

    /** Must run before PDFBox is loaded: routes its commons-logging output to java.util.logging, then mutes it. */
    static void quietLibraries() {
        System.setProperty("org.apache.commons.logging.Log", "org.apache.commons.logging.impl.Jdk14Logger");
        QUIETED.forEach(logger -> logger.setLevel(Level.SEVERE));
    }

    private static String firstLine(String text) {
        int end = text.indexOf('\n');
        return end < 0 ? text : text.substring(0, end);
    }
}

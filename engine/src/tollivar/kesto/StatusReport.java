package tollivar.kesto;

import java.io.PrintStream;
import java.time.Duration;

/**
 * Tells the desktop program what state the engine is in, one line per change on standard
 * output (standard error carries only diagnostics). A line replaces the state of the line
 * before it:
 * <pre>
 * state indexing DONE TOTAL   indexing: DONE of the TOTAL documents in the folder are searchable as they are
 * state ready TOTAL           every one of the TOTAL documents in the folder is indexed
 * state unavailable REASON    the engine cannot search and is about to exit; REASON is one line for the user
 * </pre>
 * Numbers are decimal, fields are separated by one space, lines end with a line feed. Progress
 * lines come at most every {@link #PROGRESS_EVERY}; a repeated line is left out.
 */
final class StatusReport {
    static final Duration PROGRESS_EVERY = Duration.ofMillis(500);
    private static final String INDEXING = "state indexing ";

    private final PrintStream out;
    private final long progressEveryNanos;
    private String last = "";
    private long lastProgressNanos;

    StatusReport(PrintStream out, Duration progressEvery) {
        this.out = out;
        this.progressEveryNanos = progressEvery.toNanos();
    }

    static StatusReport standard() {
        return new StatusReport(System.out, PROGRESS_EVERY);
    }

    synchronized void indexing(int done, int total) {
        long now = System.nanoTime();
        if (last.startsWith(INDEXING) && now - lastProgressNanos < progressEveryNanos) {
            return;
        }
        lastProgressNanos = now;
        print(INDEXING + done + " " + total);
    }

    synchronized void ready(int total) {
        print("state ready " + total);
    }

    synchronized void unavailable(String reason) {
        print("state unavailable " + reason.replaceAll("\\s+", " ").strip());
    }

    private void print(String line) {
        if (line.equals(last)) {
            return;
        }
        last = line;
        out.println(line);
        out.flush();
    }
}

package tollivar.kesto;

import java.io.ByteArrayOutputStream;
import java.io.PrintStream;
import java.nio.charset.StandardCharsets;
import java.time.Duration;
import java.util.List;

/** Collects an engine's state lines, every progress line included. */
final class StatusLines {
    private final ByteArrayOutputStream bytes = new ByteArrayOutputStream();
    final StatusReport report = new StatusReport(new PrintStream(bytes, true, StandardCharsets.UTF_8), Duration.ZERO);

    List<String> lines() {
        synchronized (report) {
            return bytes.toString(StandardCharsets.UTF_8).lines().toList();
        }
    }
}

package tollivar.kesto;

import java.io.BufferedReader;
import java.io.IOException;
import java.io.InputStreamReader;
import java.nio.charset.StandardCharsets;
import java.nio.file.Path;
import java.time.Duration;
import java.util.ArrayList;
import java.util.List;
import java.util.Map;

/** A jar run as the desktop program runs the engine, its state lines collected from standard output. */
final class EngineRun {
    static final String KEY = "0123456789abcdef0123456789abcdef";

    final Process process;
    private final List<String> lines = new ArrayList<>();

    /** Runs {@code java -jar jar args...} with the given environment added; diagnostics go to this stderr. */
    EngineRun(Path jar, Map<String, String> environment, String... args) throws IOException {
        String java = Path.of(System.getProperty("java.home"), "bin", "java").toString();
        List<String> command = new ArrayList<>(List.of(java, "-jar", jar.toString()));
        command.addAll(List.of(args));
        ProcessBuilder builder = new ProcessBuilder(command).redirectError(ProcessBuilder.Redirect.INHERIT);
        builder.environment().remove(Arguments.KEY_VARIABLE);
        builder.environment().putAll(environment);
        process = builder.start();
        Thread reader = new Thread(this::collect, "engine-output");
        reader.setDaemon(true);
        reader.start();
    }

    /** The engine's environment for a folder's index in {@code cache}, with the test key. */
    static Map<String, String> environment(Path cache) {
        return Map.of("XDG_CACHE_HOME", cache.toString(), Arguments.KEY_VARIABLE, KEY);
    }

    synchronized List<String> lines() {
        return List.copyOf(lines);
    }

    /** Waits until a line equal to {@code line} has come; false when none within the time. */
    synchronized boolean awaitLine(String line, Duration timeout) throws InterruptedException {
        long deadline = System.nanoTime() + timeout.toNanos();
        while (!lines.contains(line)) {
            long left = deadline - System.nanoTime();
            if (left <= 0) {
                return false;
            }
            wait(Math.max(1, left / 1_000_000));
        }
        return true;
    }

    private void collect() {
        try (BufferedReader out = new BufferedReader(
                new InputStreamReader(process.getInputStream(), StandardCharsets.UTF_8))) {
            for (String line = out.readLine(); line != null; line = out.readLine()) {
                synchronized (this) {
                    lines.add(line);
                    notifyAll();
                }
            }
        } catch (IOException e) {
            // the process ended
        }
    }
}

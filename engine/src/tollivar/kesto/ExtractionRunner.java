package tollivar.kesto;

import java.nio.file.Path;
import java.time.Duration;
import java.util.Optional;
import java.util.concurrent.CancellationException;
import java.util.concurrent.ExecutionException;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.Future;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.TimeoutException;

/**
 * Runs extractors on a worker thread with a time limit. A parser that hangs is abandoned
 * (its daemon thread cannot be killed safely) and later files get a fresh worker.
 */
final class ExtractionRunner {
    private final Duration timeout;
    private final int maxChars;
    private volatile ExecutorService worker = newWorker();
    private volatile Future<String> running;

    ExtractionRunner(Duration timeout, int maxChars) {
        this.timeout = timeout;
        this.maxChars = maxChars;
    }

    /** The file's text, or empty when its parser failed or ran out of time; the reason goes to the log. */
    Optional<String> extract(Path file, TextExtractor extractor) {
        Future<String> text = worker.submit(() -> extractor.extract(file, maxChars));
        running = text;
        try {
            return Optional.of(text.get(timeout.toMillis(), TimeUnit.MILLISECONDS));
        } catch (ExecutionException e) {
            Log.problem("skipped " + file, e.getCause());
        } catch (TimeoutException e) {
            Log.info("skipped " + file + ": no text after " + timeout.toMillis() + " ms");
            abandonWorker(text);
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
        } catch (CancellationException e) {
            // shutdown() gave up on this file
        }
        return Optional.empty();
    }

    /** Gives up on the file being read, so that a caller waiting in {@link #extract} returns at once. */
    void shutdown() {
        Future<String> current = running;
        if (current != null) {
            current.cancel(true);
        }
        worker.shutdownNow();
    }

    private void abandonWorker(Future<String> stuck) {
        stuck.cancel(true);
        worker.shutdownNow();
        worker = newWorker();
    }

    private static ExecutorService newWorker() {
        return Executors.newSingleThreadExecutor(task -> {
            Thread thread = new Thread(task, "kesto-extract");
            thread.setDaemon(true);
            return thread;
        });
    }
}

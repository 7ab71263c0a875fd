package tollivar.kesto;

import java.nio.file.Path;
import java.time.Duration;
import java.util.ArrayList;
import java.util.List;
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
 * and later files get a fresh worker. An abandoned parser that ignores its interrupt keeps its
 * thread, and maybe a core, busy for as long as the process lives: Java cannot stop it safely.
 * So only {@link #MAX_ABANDONED} of them may be alive at once; past that the engine must restart.
 */
final class ExtractionRunner {
    static final int MAX_ABANDONED = 2;

    private final Duration timeout;
    private final int maxChars;
    private final List<Thread> abandoned = new ArrayList<>();
    private volatile Thread workerThread;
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

    /** Whether more abandoned parsers are still running than may be. */
    synchronized boolean tooManyAbandoned() {
        abandoned.removeIf(thread -> !thread.isAlive());
        return abandoned.size() > MAX_ABANDONED;
    }

    /** Gives up on the file being read, so that a caller waiting in {@link #extract} returns at once. */
    void shutdown() {
        Future<String> current = running;
        if (current != null) {
            current.cancel(true);
        }
        worker.shutdownNow();
    }

    private synchronized void abandonWorker(Future<String> stuck) {
        stuck.cancel(true);
        worker.shutdownNow();
        abandoned.add(workerThread);
        worker = newWorker();
    }

    private ExecutorService newWorker() {
        return Executors.newSingleThreadExecutor(task -> {
            Thread thread = new Thread(task, "kesto-extract");
            thread.setDaemon(true);
            workerThread = thread;
            return thread;
        });
    }
}

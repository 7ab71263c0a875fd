package tollivar.kesto;

import java.nio.file.Path;
import java.util.concurrent.atomic.AtomicInteger;
import java.util.concurrent.locks.LockSupport;

/**
 * A parser caught in a loop that ignores interrupts, as a crafted file can make a real one. It
 * idles rather than spins, so the tests do not load the machine, and ends when released.
 */
final class LoopingParser implements TextExtractor {
    final AtomicInteger calls = new AtomicInteger();
    private volatile boolean released;

    @Override
    public String extract(Path file, int maxChars) {
        calls.incrementAndGet();
        while (!released) {
            Thread.interrupted();
            LockSupport.parkNanos(1_000_000);
        }
        return "";
    }

    void release() {
        released = true;
    }
}

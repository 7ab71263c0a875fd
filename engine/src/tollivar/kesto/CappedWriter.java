package tollivar.kesto;

import java.io.Writer;

/**
 * Collects text until a limit and then stops the producer by throwing {@link Full},
 * so a huge document is not rendered to the end only to be cut afterwards.
 */
final class CappedWriter extends Writer {
    /** Thrown once the limit is reached; the text collected so far is kept. */
    static final class Full extends RuntimeException {
        private static final long serialVersionUID = 1L;

        Full() {
            super("text limit reached", null, false, false);
        }
    }

    private final StringBuilder text = new StringBuilder();
    private final int maxChars;

    CappedWriter(int maxChars) {
        this.maxChars = maxChars;
    }

    @Override
    public void write(char[] chars, int offset, int length) {
        int room = maxChars - text.length();
        text.append(chars, offset, Math.min(room, length));
        if (length >= room) {
            throw new Full();
        }
    }

    @Override
    public void flush() {
    }

    @Override
    public void close() {
    }

    @Override
    public String toString() {
        return text.toString();
    }
}

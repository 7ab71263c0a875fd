package tollivar.kesto;

import java.nio.charset.StandardCharsets;

/** One request as read from the desktop program: its command type and raw payload. */
record Request(int type, byte[] payload) {
    static final int PHONE_SEARCH = 1;
    static final int DESKTOP_SEARCH = 2;

    String text() {
        return new String(payload, StandardCharsets.UTF_8);
    }
}

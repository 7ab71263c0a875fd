package tollivar.kesto;

import java.io.IOException;
import java.net.Socket;

/**
 * Lets the indexer end this run early so that the desktop program starts a fresh engine: the
 * connection is closed, which ends the serving loop, and the exit status then says "restart".
 */
final class RestartRequest {
    private Socket connection;
    private boolean requested;

    /** The connection to close on request; closed at once when the request came first. */
    synchronized void attach(Socket socket) {
        connection = socket;
        if (requested) {
            close();
        }
    }

    synchronized void request() {
        requested = true;
        close();
    }

    synchronized boolean requested() {
        return requested;
    }

    private void close() {
        if (connection == null) {
            return;
        }
        try {
            connection.close();
        } catch (IOException e) {
            Log.problem("closing the connection for a restart", e);
        }
    }
}

package tollivar.kesto;

import java.io.BufferedInputStream;
import java.io.BufferedOutputStream;
import java.io.DataInputStream;
import java.io.EOFException;
import java.io.IOException;
import java.io.OutputStream;
import java.net.InetAddress;
import java.net.InetSocketAddress;
import java.net.Socket;
import java.nio.charset.StandardCharsets;
import java.time.Duration;

/**
 * The engine's one connection to the desktop program, which listens on a loopback port. The
 * engine speaks first: the launch key it was given, as its bytes in UTF-8 and nothing else.
 * The desktop program closes a connection that does not start with the key it expects; after
 * the key, the requests and replies of {@link WireFormat} follow.
 */
final class Session {
    private static final byte[] LOOPBACK = {127, 0, 0, 1};
    private static final int CONNECT_TIMEOUT_MILLIS = 1000;

    private Session() {
    }

    /** Connects, retrying while the desktop program's listener is not up yet, and sends the key. */
    static Socket connect(int port, String key, Duration retryFor, Duration retryEvery)
            throws IOException, InterruptedException {
        Socket socket = connect(port, retryFor, retryEvery);
        try {
            OutputStream out = socket.getOutputStream();
            out.write(key.getBytes(StandardCharsets.UTF_8));
            out.flush();
            return socket;
        } catch (IOException e) {
            socket.close();
            throw e;
        }
    }

    private static Socket connect(int port, Duration retryFor, Duration retryEvery)
            throws IOException, InterruptedException {
        InetSocketAddress address = new InetSocketAddress(InetAddress.getByAddress(LOOPBACK), port);
        long deadline = System.nanoTime() + retryFor.toNanos();
        while (true) {
            Socket socket = new Socket();
            try {
                socket.connect(address, CONNECT_TIMEOUT_MILLIS);
                socket.setTcpNoDelay(true);
                return socket;
            } catch (IOException e) {
                socket.close();
                if (System.nanoTime() > deadline) {
                    throw e;
                }
                Thread.sleep(retryEvery.toMillis());
            }
        }
    }

    /** Answers requests one after another until the peer closes the connection or it breaks. */
    static void serve(Socket socket, RequestHandler handler) {
        try (socket) {
            DataInputStream in = new DataInputStream(new BufferedInputStream(socket.getInputStream()));
            OutputStream out = new BufferedOutputStream(socket.getOutputStream());
            while (true) {
                Request request = WireFormat.readRequest(in);
                WireFormat.writeReply(out, request.type(), handler.handle(request));
            }
        } catch (EOFException e) {
            Log.info("connection closed");
        } catch (IOException e) {
            Log.problem("connection lost", e);
        }
    }
}

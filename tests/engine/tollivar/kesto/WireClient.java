package tollivar.kesto;

import java.io.DataInputStream;
import java.io.DataOutputStream;
import java.io.IOException;
import java.net.Socket;
import java.nio.charset.StandardCharsets;

/** The desktop program's side of the connection, as the tests play it. */
final class WireClient {
    private final DataInputStream in;
    private final DataOutputStream out;

    WireClient(Socket socket) throws IOException {
        in = new DataInputStream(socket.getInputStream());
        out = new DataOutputStream(socket.getOutputStream());
    }

    /** Reads the key the engine sends first and checks it. */
    void expectKey(String key) throws IOException {
        Check.equal(key, new String(in.readNBytes(key.length()), StandardCharsets.UTF_8), "the engine's key comes first");
    }

    /** Sends a request and returns the reply body after checking the reply header. */
    byte[] ask(int type, String query) throws IOException {
        send(type, query.getBytes(StandardCharsets.UTF_8));
        return reply(type);
    }

    void send(int type, byte[] payload) throws IOException {
        out.write(new byte[] {(byte) type, 0, 0, 0});
        out.writeLong(payload.length);
        out.write(payload);
        out.flush();
    }

    byte[] reply(int expectedType) throws IOException {
        byte[] head = in.readNBytes(4);
        Check.equal(expectedType + ",0,0,0", (head[0] & 0xff) + "," + head[1] + "," + head[2] + "," + head[3],
                "reply header echoes the type");
        long length = in.readLong();
        Check.that(length >= 0 && length <= ReplyEncoder.MAX_REPLY_BYTES, "reply length " + length);
        return in.readNBytes((int) length);
    }
}

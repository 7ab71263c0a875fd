package tollivar.kesto;

import java.io.DataInputStream;
import java.io.IOException;
import java.io.OutputStream;
import java.nio.ByteBuffer;

/**
 * Frames on the connection to the desktop program, all integers big-endian. Both directions
 * start with a 12-byte header: the command type byte, three zero bytes, and the length of
 * what follows as an unsigned 64-bit number. A reply echoes its request's type byte.
 */
final class WireFormat {
    static final int HEADER_BYTES = 12;
    /** A query longer than this is not read into memory; it is skipped and answered with no hits. */
    static final long MAX_PAYLOAD_BYTES = 1024 * 1024;

    private WireFormat() {
    }

    /** The next request; EOFException when the connection is closed. */
    static Request readRequest(DataInputStream in) throws IOException {
        int type = in.readUnsignedByte();
        in.skipNBytes(3);
        long length = in.readLong();
        if (length < 0) {
            throw new IOException("payload length beyond 2^63 bytes; the stream is out of step");
        }
        if (length > MAX_PAYLOAD_BYTES) {
            in.skipNBytes(length);
            return new Request(type, new byte[0]);
        }
        byte[] payload = new byte[(int) length];
        in.readFully(payload);
        return new Request(type, payload);
    }

    static void writeReply(OutputStream out, int type, byte[] body) throws IOException {
        out.write(ByteBuffer.allocate(HEADER_BYTES).put((byte) type).put(new byte[3]).putLong(body.length).array());
        out.write(body);
        out.flush();
    }
}

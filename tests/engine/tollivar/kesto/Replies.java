package tollivar.kesto;

import com.google.gson.JsonElement;
import com.google.gson.JsonParser;
import java.nio.charset.StandardCharsets;

/** Reads reply bodies back for checking. */
final class Replies {
    private Replies() {
    }

    static JsonElement parse(byte[] body) {
        return JsonParser.parseString(new String(body, StandardCharsets.UTF_8));
    }
}

package tollivar.kesto;

import com.google.gson.Gson;
import com.google.gson.GsonBuilder;
import com.google.gson.JsonArray;
import com.google.gson.JsonObject;
import java.nio.charset.StandardCharsets;
import java.util.List;

/**
 * Writes hits as the JSON array the desktop program reads. A reply never exceeds its byte
 * limit: passages are shortened first, and only if that is not enough are the lowest
 * ranked hits left out.
 */
final class ReplyEncoder {
    static final int MAX_REPLY_BYTES = 2 * 1024 * 1024;
    static final byte[] EMPTY = "[]".getBytes(StandardCharsets.UTF_8);
    private static final int MIN_PASSAGE_CHARS = 80;
    private static final Gson GSON = new GsonBuilder().disableHtmlEscaping().create();

    private final int maxBytes;

    ReplyEncoder(int maxBytes) {
        this.maxBytes = maxBytes;
    }

    byte[] encode(List<Hit> hits) {
        JsonArray reply = new JsonArray();
        fit(hits).forEach(hit -> reply.add(json(hit)));
        return GSON.toJson(reply).getBytes(StandardCharsets.UTF_8);
    }

    private List<Hit> fit(List<Hit> hits) {
        List<Hit> fitted = hits;
        int limit = hits.stream().mapToInt(hit -> hit.passage().length()).max().orElse(0);
        while (bytes(fitted) > maxBytes && limit > MIN_PASSAGE_CHARS) {
            int shorter = Math.max(MIN_PASSAGE_CHARS, limit / 2);
            fitted = hits.stream().map(hit -> hit.withPassage(TextCut.prefix(hit.passage(), shorter))).toList();
            limit = shorter;
        }
        return withoutLowest(fitted);
    }

    private List<Hit> withoutLowest(List<Hit> hits) {
        long total = bytes(hits);
        int count = hits.size();
        while (count > 0 && total > maxBytes) {
            count--;
            total -= bytes(hits.get(count)) + 1;
        }
        return hits.subList(0, count);
    }

    /** Encoded size of a reply: brackets, elements and the commas between them. */
    private static long bytes(List<Hit> hits) {
        return Math.max(2, 1 + hits.stream().mapToLong(hit -> bytes(hit) + 1).sum());
    }

    private static long bytes(Hit hit) {
        return GSON.toJson(json(hit)).getBytes(StandardCharsets.UTF_8).length;
    }

    private static JsonObject json(Hit hit) {
        JsonObject object = new JsonObject();
        object.addProperty("path", hit.path());
        object.addProperty("content", hit.name() + "\n" + hit.passage());
        return object;
    }
}

package tollivar.kesto;

import com.google.gson.JsonArray;
import com.google.gson.JsonObject;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.List;
import java.util.stream.IntStream;

/** The reply body: its JSON shape, its size limit, and how requests turn into queries. */
public final class ReplyTest {
    public void testHitsBecomePathAndNamePlusPassage() {
        List<Hit> hits = List.of(new Hit("/docs/a <b>.txt", "a <b>.txt", "café \"quoted\" & more"),
                new Hit("/docs/empty.pdf", "empty.pdf", ""));
        JsonArray reply = Replies.parse(new ReplyEncoder(ReplyEncoder.MAX_REPLY_BYTES).encode(hits)).getAsJsonArray();
        Check.equal(2, reply.size(), "one element per hit");
        JsonObject first = reply.get(0).getAsJsonObject();
        Check.equal(2, first.size(), "only path and content");
        Check.equal("/docs/a <b>.txt", first.get("path").getAsString(), "path");
        Check.equal("a <b>.txt\ncafé \"quoted\" & more", first.get("content").getAsString(), "name, newline, passage");
        Check.equal("empty.pdf\n", reply.get(1).getAsJsonObject().get("content").getAsString(), "no passage");
        Check.equal("[]", new String(new ReplyEncoder(100).encode(List.of())), "no hits");
    }

    public void testOversizedReplyShortensPassagesBeforeDroppingHits() {
        int cap = 4000;
        List<Hit> longPassages = hits(10, "/d/", "x".repeat(1000));
        JsonArray trimmed = encode(cap, longPassages);
        Check.equal(10, trimmed.size(), "passages shortened, no hit dropped");
        List<Hit> longPaths = hits(10, "/" + "p".repeat(500) + "/", "y".repeat(1000));
        JsonArray dropped = encode(cap, longPaths);
        Check.that(dropped.size() > 0 && dropped.size() < 10, "some hits dropped: " + dropped.size());
        for (int i = 0; i < dropped.size(); i++) {
            JsonObject hit = dropped.get(i).getAsJsonObject();
            Check.equal(longPaths.get(i).path(), hit.get("path").getAsString(), "best ranked hits kept in order");
            Check.that(hit.get("content").getAsString().length() < 200, "passages shortened before dropping");
        }
    }

    public void testRealLimitHoldsForMultiByteText() {
        List<Hit> hits = hits(HitFinder.MAX_HITS, "/ü/", "é€𝄞".repeat(30_000));
        byte[] body = new ReplyEncoder(ReplyEncoder.MAX_REPLY_BYTES).encode(hits);
        Check.that(body.length <= ReplyEncoder.MAX_REPLY_BYTES, "within 2 MiB: " + body.length);
        JsonArray reply = Replies.parse(body).getAsJsonArray();
        Check.equal(HitFinder.MAX_HITS, reply.size(), "all hits kept");
        String content = reply.get(0).getAsJsonObject().get("content").getAsString();
        Check.that(!content.contains("\uFFFD") && !content.contains("?"), "no surrogate pair split");
    }

    public void testDesktopQueryIsUnwrappedWithoutUnescaping() {
        String[][] cases = {
            {"[\"hello\"]", "hello"},
            {"[\"say \"hi\" now\"]", "say \"hi\" now"},
            {"[\"back\\slash\"]", "back\\slash"},
            {"x[\"inner\"]y", "inner"},
            {"[\"a\"] or [\"b\"]", "a\"] or [\"b"},
            {"[\"\"]", ""},
            {"[\"]", "[\"]"},
            {"plain words", "plain words"},
        };
        for (String[] c : cases) {
            Check.equal(c[1], QueryText.unwrapDesktop(c[0]), c[0]);
        }
    }

    public void testHandlerPicksTheQueryByTypeAndNeverFails() {
        List<String> asked = new ArrayList<>();
        RequestHandler handler = new RequestHandler(query -> {
            asked.add(query);
            return List.of(new Hit("/a.txt", "a.txt", query));
        }, new ReplyEncoder(1000));
        Check.equal("a.txt\nterm", content(handler.handle(request(2, "[\"term\"]"))), "desktop query unwrapped");
        Check.equal("a.txt\n[\"term\"]", content(handler.handle(request(1, "[\"term\"]"))), "phone query as is");
        Check.equal("[]", new String(handler.handle(request(9, "term"))), "unknown type");
        Check.equal("[]", new String(handler.handle(request(1, " \t"))), "blank query");
        Check.equal("[]", new String(handler.handle(request(2, "[\" \"]"))), "blank desktop query");
        Check.equal(2, asked.size(), "only the two real queries searched");
        for (HitSource failing : List.<HitSource>of(
                query -> { throw new IOException("disk"); },
                query -> { throw new IllegalStateException("bug"); },
                query -> { throw new StackOverflowError(); },
                query -> { throw new OutOfMemoryError("Java heap space"); },
                query -> { throw new AssertionError("bug"); })) {
            Check.equal("[]", new String(new RequestHandler(failing, new ReplyEncoder(1000)).handle(request(1, "x"))),
                    "a failing search answers no hits");
        }
    }

    private static Request request(int type, String payload) {
        return new Request(type, payload.getBytes(StandardCharsets.UTF_8));
    }

    private static String content(byte[] reply) {
        return Replies.parse(reply).getAsJsonArray().get(0).getAsJsonObject().get("content").getAsString();
    }

    private static JsonArray encode(int cap, List<Hit> hits) {
        byte[] body = new ReplyEncoder(cap).encode(hits);
        Check.that(body.length <= cap, "reply within " + cap + " bytes: " + body.length);
        return Replies.parse(body).getAsJsonArray();
    }

    private static List<Hit> hits(int count, String folder, String passage) {
        return IntStream.range(0, count)
                .mapToObj(i -> new Hit(folder + "file" + i + ".txt", "file" + i + ".txt", passage))
                .toList();
    }
}

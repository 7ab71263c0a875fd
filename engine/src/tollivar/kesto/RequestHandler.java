package tollivar.kesto;

import java.util.List;

/**
 * Turns one request into its reply body. Nothing a client sends makes it fail: any failure of the
 * search, even an Error, answers {@code []} and the engine goes on serving.
 */
final class RequestHandler {
    private final HitSource hits;
    private final ReplyEncoder encoder;

    RequestHandler(HitSource hits, ReplyEncoder encoder) {
        this.hits = hits;
        this.encoder = encoder;
    }

    byte[] handle(Request request) {
        String query = switch (request.type()) {
            case Request.PHONE_SEARCH -> request.text();
            case Request.DESKTOP_SEARCH -> QueryText.unwrapDesktop(request.text());
            default -> "";
        };
        if (query.isBlank()) {
            return ReplyEncoder.EMPTY;
        }
        try {
            List<Hit> found = hits.search(query);
            return encoder.encode(found);
        } catch (Exception | Error e) { // even an OutOfMemoryError: its garbage goes with this query
            Log.problem("query failed", e);
            return ReplyEncoder.EMPTY;
        }
    }
}

package tollivar.kesto;

import com.google.gson.JsonArray;
import java.net.InetAddress;
import java.net.ServerSocket;
import java.net.Socket;
import java.nio.file.Files;
import java.nio.file.Path;
import java.time.Duration;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.CompletableFuture;
import java.util.concurrent.TimeUnit;
import java.util.stream.Stream;

/** The binary protocol over real loopback sockets, in process and against the built jar. */
public final class WireProtocolTest {
    private static final int ACCEPT_TIMEOUT_MILLIS = 30_000;
    private static final Duration RETRY_EVERY = Duration.ofMillis(50);

    public void testSessionAnswersEachRequestInOrderUntilClosed() throws Exception {
        RequestHandler handler = new RequestHandler(
                query -> List.of(new Hit("/q.txt", "q.txt", query)), new ReplyEncoder(ReplyEncoder.MAX_REPLY_BYTES));
        try (ServerSocket server = listener()) {
            CompletableFuture<Void> served = CompletableFuture.runAsync(() -> serveOnce(server.getLocalPort(), handler));
            try (Socket socket = server.accept()) {
                WireClient client = new WireClient(socket);
                Check.equal("q.txt\nsay \"hi\"", firstContent(client.ask(2, "[\"say \"hi\"\"]")), "desktop query");
                Check.equal("q.txt\n[\"x\"]", firstContent(client.ask(1, "[\"x\"]")), "phone query");
                Check.equal("[]", new String(client.ask(77, "x")), "unknown type");
                client.send(1, new byte[(int) WireFormat.MAX_PAYLOAD_BYTES + 1]);
                Check.equal("[]", new String(client.reply(1)), "oversized query skipped");
                Check.equal("q.txt\nafter", firstContent(client.ask(1, "after")), "still in step afterwards");
            }
            served.get(10, TimeUnit.SECONDS);
        }
    }

    public void testConnectWaitsForTheListener() throws Exception {
        int port;
        try (ServerSocket probe = listener()) {
            port = probe.getLocalPort();
        }
        CompletableFuture<Socket> connecting = CompletableFuture.supplyAsync(() -> connect(port));
        Thread.sleep(300);
        try (ServerSocket server = new ServerSocket(port, 1, InetAddress.getLoopbackAddress())) {
            server.setSoTimeout(ACCEPT_TIMEOUT_MILLIS);
            try (Socket accepted = server.accept(); Socket connected = connecting.get(10, TimeUnit.SECONDS)) {
                Check.equal(accepted.getPort(), connected.getLocalPort(), "connected once the listener was up");
            }
        }
    }

    public void testJarServesTheDesktopProgramAndExitsWhenDisconnected() throws Exception {
        try (TempFolder docs = new TempFolder(); TempFolder cache = new TempFolder(); ServerSocket server = listener()) {
            Path file = Fixtures.write(docs.resolve("Sub Folder/plan.docx"), "the nectarine harvest");
            Process engine = startJar(cache.path, docs.path.toString(), "eng", String.valueOf(server.getLocalPort()));
            try (Socket socket = server.accept()) {
                WireClient client = new WireClient(socket);
                JsonArray hits = awaitHits(client, "[\"nectarine\"]");
                Check.equal(file.toString(), hits.get(0).getAsJsonObject().get("path").getAsString(), "absolute path");
                Check.equal("plan.docx\nthe nectarine harvest",
                        hits.get(0).getAsJsonObject().get("content").getAsString(), "name and passage");
                Check.equal(1, Replies.parse(client.ask(1, "harvest")).getAsJsonArray().size(), "phone search");
                Check.that(Replies.parse(client.ask(2, "[\"((\"[:*~\"]")).isJsonArray(), "malformed query answered");
            }
            Check.that(engine.waitFor(30, TimeUnit.SECONDS), "engine exits when the connection closes");
            Check.equal(0, engine.exitValue(), "exit status");
            try (Stream<Path> indexes = Files.list(cache.resolve("tollivar/index"))) {
                List<String> names = indexes.map(index -> index.getFileName().toString()).toList();
                Check.that(names.size() == 1 && names.get(0).endsWith("-eng"),
                        "one English index under $XDG_CACHE_HOME/tollivar/index: " + names);
            }
        }
    }

    public void testJarRejectsBadArguments() throws Exception {
        try (TempFolder cache = new TempFolder()) {
            for (String[] args : List.of(new String[] {"/tmp"}, new String[] {"/tmp", "eng", "port"},
                    new String[] {"/tmp", "eng", "70000"})) {
                Process engine = startJar(cache.path, args);
                Check.that(engine.waitFor(30, TimeUnit.SECONDS), "exits at once");
                Check.equal(2, engine.exitValue(), "exit status for " + String.join(" ", args));
            }
        }
    }

    private static JsonArray awaitHits(WireClient client, String desktopQuery) throws Exception {
        long deadline = System.nanoTime() + Duration.ofSeconds(60).toNanos();
        JsonArray hits = Replies.parse(client.ask(2, desktopQuery)).getAsJsonArray();
        while (hits.size() == 0 && System.nanoTime() < deadline) {
            Thread.sleep(200);
            hits = Replies.parse(client.ask(2, desktopQuery)).getAsJsonArray();
        }
        Check.equal(1, hits.size(), "hits for " + desktopQuery);
        return hits;
    }

    private static Process startJar(Path cache, String... args) throws Exception {
        String java = Path.of(System.getProperty("java.home"), "bin", "java").toString();
        List<String> command = new ArrayList<>(List.of(java, "-jar", System.getProperty("kesto.jar")));
        command.addAll(List.of(args));
        ProcessBuilder builder = new ProcessBuilder(command).redirectErrorStream(true)
                .redirectOutput(ProcessBuilder.Redirect.INHERIT);
        builder.environment().put("XDG_CACHE_HOME", cache.toString());
        return builder.start();
    }

    private static ServerSocket listener() throws Exception {
        ServerSocket server = new ServerSocket(0, 1, InetAddress.getLoopbackAddress());
        server.setSoTimeout(ACCEPT_TIMEOUT_MILLIS);
        return server;
    }

    private static void serveOnce(int port, RequestHandler handler) {
        Session.serve(connect(port), handler);
    }

    private static Socket connect(int port) {
        try {
            return Session.connect(port, Duration.ofSeconds(10), RETRY_EVERY);
        } catch (Exception e) {
            throw new IllegalStateException(e);
        }
    }

    private static String firstContent(byte[] reply) {
        return Replies.parse(reply).getAsJsonArray().get(0).getAsJsonObject().get("content").getAsString();
    }
}

package tollivar.kesto;

import com.google.gson.JsonArray;
import java.net.InetAddress;
import java.net.ServerSocket;
import java.net.Socket;
import java.nio.file.Files;
import java.nio.file.Path;
import java.time.Duration;
import java.util.Enumeration;
import java.util.List;
import java.util.Map;
import java.util.concurrent.CompletableFuture;
import java.util.concurrent.TimeUnit;
import java.util.jar.Attributes;
import java.util.jar.JarEntry;
import java.util.jar.JarFile;
import java.util.jar.JarOutputStream;
import java.util.jar.Manifest;
import java.util.stream.Stream;

/** The binary protocol over real loopback sockets, in process and against the built jar. */
public final class WireProtocolTest {
    private static final int ACCEPT_TIMEOUT_MILLIS = 30_000;
    private static final Duration RETRY_EVERY = Duration.ofMillis(50);
    private static final Duration WAIT = Duration.ofSeconds(60);
    private static final String KEY = EngineRun.KEY;

    public void testSessionAnswersEachRequestInOrderUntilClosed() throws Exception {
        RequestHandler handler = new RequestHandler(
                query -> List.of(new Hit("/q.txt", "q.txt", query)), new ReplyEncoder(ReplyEncoder.MAX_REPLY_BYTES));
        try (ServerSocket server = listener()) {
            CompletableFuture<Void> served = CompletableFuture.runAsync(() -> serveOnce(server.getLocalPort(), handler));
            try (Socket socket = server.accept()) {
                WireClient client = new WireClient(socket);
                client.expectKey(KEY);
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

    public void testConnectWaitsForTheListenerAndSendsTheKeyFirst() throws Exception {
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
                new WireClient(accepted).expectKey(KEY);
            }
        }
    }

    public void testJarServesTheDesktopProgramAndExitsWhenDisconnected() throws Exception {
        try (TempFolder docs = new TempFolder(); TempFolder cache = new TempFolder(); ServerSocket server = listener()) {
            Path file = Fixtures.write(docs.resolve("Sub Folder/plan.docx"), "the nectarine harvest");
            EngineRun engine = new EngineRun(jar(), EngineRun.environment(cache.path), docs.path.toString(), "eng",
                    String.valueOf(server.getLocalPort()));
            try (Socket socket = server.accept()) {
                WireClient client = new WireClient(socket);
                client.expectKey(KEY);
                Check.that(engine.awaitLine("state ready 1", WAIT), "ready once indexed: " + engine.lines());
                JsonArray hits = Replies.parse(client.ask(2, "[\"nectarine\"]")).getAsJsonArray();
                Check.equal(file.toString(), hits.get(0).getAsJsonObject().get("path").getAsString(), "absolute path");
                Check.equal("plan.docx\nthe nectarine harvest",
                        hits.get(0).getAsJsonObject().get("content").getAsString(), "name and passage");
                Check.equal(1, Replies.parse(client.ask(1, "harvest")).getAsJsonArray().size(), "phone search");
                Check.that(Replies.parse(client.ask(2, "[\"((\"[:*~\"]")).isJsonArray(), "malformed query answered");
            }
            Check.that(engine.process.waitFor(30, TimeUnit.SECONDS), "engine exits when the connection closes");
            Check.equal(Kesto.EXIT_DONE, engine.process.exitValue(), "exit status");
            Check.equal(List.of("state indexing 0 1", "state ready 1"), engine.lines(), "state lines");
            try (Stream<Path> indexes = Files.list(cache.resolve("tollivar/index"))) {
                List<String> names = indexes.map(index -> index.getFileName().toString()).toList();
                Check.that(names.size() == 1 && names.get(0).endsWith("-eng"),
                        "one English index under $XDG_CACHE_HOME/tollivar/index: " + names);
            }
        }
    }

    public void testJarRejectsBadArgumentsAndAMissingKey() throws Exception {
        try (TempFolder cache = new TempFolder()) {
            Map<String, String> withKey = EngineRun.environment(cache.path);
            Map<String, String> withoutKey = Map.of("XDG_CACHE_HOME", cache.path.toString());
            for (Map.Entry<Map<String, String>, String[]> run : List.of(
                    Map.entry(withKey, new String[] {"/tmp"}),
                    Map.entry(withKey, new String[] {"/tmp", "eng", "port"}),
                    Map.entry(withKey, new String[] {"/tmp", "eng", "70000"}),
                    Map.entry(withoutKey, new String[] {"/tmp", "eng", "12010"}))) {
                EngineRun engine = new EngineRun(jar(), run.getKey(), run.getValue());
                Check.that(engine.process.waitFor(30, TimeUnit.SECONDS), "exits at once");
                Check.equal(Kesto.EXIT_USAGE, engine.process.exitValue(), "exit status for " + String.join(" ", run.getValue()));
            }
        }
    }

    public void testJarNamesALibraryAnUpdateRemoved() throws Exception {
        try (TempFolder folder = new TempFolder(); ServerSocket server = listener()) {
            Path jar = withMissingLibrary(jar(), folder.resolve("kesto.jar"), "file:/nonexistent/lucene-core-0.jar");
            EngineRun engine = new EngineRun(jar, EngineRun.environment(folder.path), folder.path.toString(), "eng",
                    String.valueOf(server.getLocalPort()));
            Check.that(engine.process.waitFor(30, TimeUnit.SECONDS), "exits at once");
            Check.equal(Kesto.EXIT_FAILED, engine.process.exitValue(), "exit status");
            Check.equal(List.of("state unavailable library missing: /nonexistent/lucene-core-0.jar"), engine.lines(),
                    "the missing file is named");
        }
    }

    /** A copy of the jar whose manifest names one more library, first. */
    private static Path withMissingLibrary(Path original, Path copy, String library) throws Exception {
        try (JarFile source = new JarFile(original.toFile())) {
            Manifest manifest = source.getManifest();
            Attributes main = manifest.getMainAttributes();
            main.put(Attributes.Name.CLASS_PATH, library + " " + main.getValue(Attributes.Name.CLASS_PATH));
            try (JarOutputStream target = new JarOutputStream(Files.newOutputStream(copy), manifest)) {
                for (Enumeration<JarEntry> entries = source.entries(); entries.hasMoreElements(); ) {
                    JarEntry entry = entries.nextElement();
                    if (!entry.getName().equalsIgnoreCase(JarFile.MANIFEST_NAME)) {
                        target.putNextEntry(new JarEntry(entry.getName()));
                        source.getInputStream(entry).transferTo(target);
                        target.closeEntry();
                    }
                }
            }
        }
        return copy;
    }

    private static Path jar() {
        return Path.of(System.getProperty("kesto.jar"));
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
            return Session.connect(port, KEY, Duration.ofSeconds(10), RETRY_EVERY);
        } catch (Exception e) {
            throw new IllegalStateException(e);
        }
    }

    private static String firstContent(byte[] reply) {
        return Replies.parse(reply).getAsJsonArray().get(0).getAsJsonObject().get("content").getAsString();
    }
}

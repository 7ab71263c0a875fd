package tollivar.kesto;

import java.io.BufferedReader;
import java.io.IOException;
import java.io.InputStreamReader;
import java.net.InetAddress;
import java.net.ServerSocket;
import java.net.Socket;
import java.nio.charset.StandardCharsets;
import java.nio.file.Path;
import java.util.List;
import java.util.concurrent.CompletableFuture;
import java.util.concurrent.TimeUnit;

/** The engine jar run as the desktop program runs it, with its first completed pass watched on stderr. */
final class EngineProcess implements AutoCloseable {
    final long startedNanos = System.nanoTime();
    /** The first "pass:" log line and when it was seen. */
    final CompletableFuture<Timed<String>> firstPass = new CompletableFuture<>();
    private final ServerSocket server;
    private final Process process;
    private final Socket socket;
    final WireClient client;

    /** A value with the milliseconds since launch at which it was observed. */
    record Timed<T>(T value, long millis) {
    }

    EngineProcess(Path jar, Path folder, Path cacheHome) throws IOException {
        server = new ServerSocket(0, 1, InetAddress.getLoopbackAddress());
        String java = Path.of(System.getProperty("java.home"), "bin", "java").toString();
        ProcessBuilder builder = new ProcessBuilder(List.of(java, "-jar", jar.toString(), folder.toString(), "eng",
                String.valueOf(server.getLocalPort())));
        builder.environment().put("XDG_CACHE_HOME", cacheHome.toString());
        process = builder.redirectOutput(ProcessBuilder.Redirect.INHERIT).start();
        Thread watcher = new Thread(this::watchLog, "engine-log");
        watcher.setDaemon(true);
        watcher.start();
        socket = server.accept();
        socket.setTcpNoDelay(true);
        client = new WireClient(socket);
    }

    long millisSinceStart() {
        return (System.nanoTime() - startedNanos) / 1_000_000;
    }

    @Override
    public void close() throws Exception {
        socket.close();
        server.close();
        if (!process.waitFor(60, TimeUnit.SECONDS)) {
            process.destroy();
        }
    }

    private void watchLog() {
        try (BufferedReader log = new BufferedReader(
                new InputStreamReader(process.getErrorStream(), StandardCharsets.UTF_8))) {
            for (String line = log.readLine(); line != null; line = log.readLine()) {
                if (line.startsWith("kesto: pass:")) {
                    firstPass.complete(new Timed<>(line, millisSinceStart()));
                }
                System.err.println("  [engine] " + line);
            }
        } catch (IOException e) {
            firstPass.completeExceptionally(e);
        }
    }
}

package tollivar.kesto;

import java.io.BufferedReader;
import java.io.IOException;
import java.io.InputStream;
import java.io.InputStreamReader;
import java.net.InetAddress;
import java.net.ServerSocket;
import java.net.Socket;
import java.nio.charset.StandardCharsets;
import java.nio.file.Path;
import java.util.List;
import java.util.concurrent.CompletableFuture;
import java.util.concurrent.TimeUnit;

/**
 * The engine jar run as the desktop program runs it (heap limit, launch key), with its first
 * completed pass watched on stderr and its first "ready" state line on stdout.
 */
final class EngineProcess implements AutoCloseable {
    final long startedNanos = System.nanoTime();
    /** The first "pass:" log line and when it was seen. */
    final CompletableFuture<Timed<String>> firstPass = new CompletableFuture<>();
    /** The first "state ready" line and when it was seen. */
    final CompletableFuture<Timed<String>> ready = new CompletableFuture<>();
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
        ProcessBuilder builder = new ProcessBuilder(List.of(java, "-Xmx512m", "-jar", jar.toString(),
                folder.toString(), "eng", String.valueOf(server.getLocalPort())));
        builder.environment().putAll(EngineRun.environment(cacheHome));
        process = builder.start();
        watch(process.getErrorStream(), "kesto: pass:", firstPass, "engine-log");
        watch(process.getInputStream(), "state ready", ready, "engine-state");
        socket = server.accept();
        socket.setTcpNoDelay(true);
        client = new WireClient(socket);
        client.expectKey(EngineRun.KEY);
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

    /** Echoes an output of the engine and completes {@code first} with its first line that starts with {@code prefix}. */
    private void watch(InputStream output, String prefix, CompletableFuture<Timed<String>> first, String name) {
        Thread watcher = new Thread(() -> {
            try (BufferedReader lines = new BufferedReader(new InputStreamReader(output, StandardCharsets.UTF_8))) {
                for (String line = lines.readLine(); line != null; line = lines.readLine()) {
                    if (line.startsWith(prefix)) {
                        first.complete(new Timed<>(line, millisSinceStart()));
                    }
                    System.err.println("  [engine] " + line);
                }
            } catch (IOException e) {
                first.completeExceptionally(e);
            }
        }, name);
        watcher.setDaemon(true);
        watcher.start();
    }
}

package tollivar.kesto;

import java.io.IOException;
import java.net.Socket;
import java.nio.file.Files;
import java.nio.file.Path;
import java.time.Duration;
import java.util.Optional;

/**
 * Entry point: {@code java -jar kesto.jar <folder> <lang> <port>}, with the launch key in the
 * environment ({@link Arguments}). Indexes the folder in the background, connects to the desktop
 * program on 127.0.0.1:port ({@link Session}), answers its queries ({@link WireFormat}) until
 * that connection closes, and reports its state on standard output ({@link StatusReport}).
 *
 * <p>Exit status: {@value #EXIT_DONE} when the desktop program closed the connection;
 * {@value #EXIT_FAILED} when the engine could not work (after a "state unavailable" line);
 * {@value #EXIT_USAGE} for a wrong command line or no launch key; {@value #EXIT_RESTART} when
 * the engine asks to be started again, having committed its index (too many parsers hang, or
 * the index closed itself after an Error).
 */
public final class Kesto {
    static final int EXIT_DONE = 0;
    static final int EXIT_FAILED = 1;
    static final int EXIT_USAGE = 2;
    static final int EXIT_RESTART = 75;
    private static final Duration CONNECT_RETRY_FOR = Duration.ofSeconds(30);
    private static final Duration CONNECT_RETRY_EVERY = Duration.ofMillis(250);

    private Kesto() {
    }

    public static void main(String[] args) {
        Optional<Arguments> arguments = Arguments.parse(args, System.getenv());
        if (arguments.isEmpty()) {
            System.err.println(Arguments.USAGE);
            System.exit(EXIT_USAGE);
        }
        StatusReport status = StatusReport.standard();
        int exit;
        try {
            exit = run(arguments.get(), status);
        } catch (Throwable e) {
            Log.problem("stopped", e);
            status.unavailable("the search engine failed: " + Log.describe(e));
            exit = EXIT_FAILED;
        }
        System.exit(exit);
    }

    private static int run(Arguments arguments, StatusReport status) throws Exception {
        Optional<String> missing = LibraryCheck.firstMissingOfRunningJar();
        if (missing.isPresent()) {
            Log.info("library missing: " + missing.get());
            status.unavailable("library missing: " + missing.get());
            return EXIT_FAILED;
        }
        Path cacheRoot = IndexLocation.cacheRoot(System.getenv());
        prepareLibraries(cacheRoot);
        warnIfFileNamesAreNotUtf8();
        if (!Files.isDirectory(arguments.folder())) {
            Log.info(arguments.folder() + " is not a folder (yet); it is looked at again every pass");
        }
        RestartRequest restart = new RestartRequest();
        EngineConfig config = EngineConfig.standard(arguments.folder(), arguments.language(), cacheRoot);
        try (Engine engine = Engine.start(config, status, restart::request)) {
            Socket socket = Session.connect(arguments.port(), arguments.key(), CONNECT_RETRY_FOR, CONNECT_RETRY_EVERY);
            restart.attach(socket);
            Session.serve(socket, new RequestHandler(engine::search, new ReplyEncoder(ReplyEncoder.MAX_REPLY_BYTES)));
        }
        return restart.requested() ? EXIT_RESTART : EXIT_DONE;
    }

    /** Under a non-UTF-8 locale (LANG=C) the JVM cannot represent non-ASCII file names. */
    private static void warnIfFileNamesAreNotUtf8() {
        String encoding = System.getProperty("sun.jnu.encoding", "UTF-8");
        if (!encoding.equalsIgnoreCase("UTF-8")) {
            Log.info("file names are read as " + encoding + "; run under a UTF-8 locale for non-ASCII names");
        }
    }

    /**
     * No display is needed (the RTF reader is Swing code), and PDFBox's font cache goes with
     * ours; PDFBox falls back to the home folder unless the folder already exists.
     */
    private static void prepareLibraries(Path cacheRoot) throws IOException {
        System.setProperty("java.awt.headless", "true");
        if (System.getProperty("pdfbox.fontcache") == null) {
            Files.createDirectories(cacheRoot);
            System.setProperty("pdfbox.fontcache", cacheRoot.toString());
        }
        Log.quietLibraries();
    }
}

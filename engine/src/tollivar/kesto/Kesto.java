package tollivar.kesto;

import java.io.IOException;
import java.net.Socket;
import java.nio.file.Files;
import java.nio.file.Path;
import java.time.Duration;
import java.util.Optional;

/**
 * Entry point: {@code java -jar kesto.jar <folder> <lang> <port>}. Indexes the folder in the
 * background, connects to the desktop program on 127.0.0.1:port and answers its queries
 * until that connection closes, then exits.
 */
public final class Kesto {
    private static final Duration CONNECT_RETRY_FOR = Duration.ofSeconds(30);
    private static final Duration CONNECT_RETRY_EVERY = Duration.ofMillis(250);

    private Kesto() {
    }

    public static void main(String[] args) {
        Optional<Arguments> arguments = Arguments.parse(args);
        if (arguments.isEmpty()) {
            System.err.println(Arguments.USAGE);
            System.exit(2);
        }
        try {
            run(arguments.get());
        } catch (Throwable e) {
            Log.problem("stopped", e);
        }
        System.exit(0);
    }

    private static void run(Arguments arguments) throws Exception {
        Path cacheRoot = IndexLocation.cacheRoot(System.getenv());
        prepareLibraries(cacheRoot);
        warnIfFileNamesAreNotUtf8();
        if (!Files.isDirectory(arguments.folder())) {
            Log.info(arguments.folder() + " is not a folder (yet); it is looked at again every pass");
        }
        try (Engine engine = Engine.start(EngineConfig.standard(arguments.folder(), arguments.language(), cacheRoot))) {
            Socket socket = Session.connect(arguments.port(), CONNECT_RETRY_FOR, CONNECT_RETRY_EVERY);
            Session.serve(socket, new RequestHandler(engine::search, new ReplyEncoder(ReplyEncoder.MAX_REPLY_BYTES)));
        }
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

package tollivar.kesto;

import java.nio.file.Path;
import java.time.Duration;

/**
 * What an engine works on and how often it looks again.
 *
 * @param folder the search folder, absolute and normalized
 * @param language ISO 639-2 code choosing the analyzer
 * @param cacheRoot the folder that holds {@code index/}
 * @param rescanEvery pause between passes over the folder
 * @param extractionTimeout time after which a file's parser is given up on
 */
record EngineConfig(Path folder, String language, Path cacheRoot, Duration rescanEvery, Duration extractionTimeout) {
    static final Duration RESCAN_EVERY = Duration.ofSeconds(30);
    static final Duration EXTRACTION_TIMEOUT = Duration.ofSeconds(60);

    static EngineConfig standard(Path folder, String language, Path cacheRoot) {
        return new EngineConfig(folder, language, cacheRoot, RESCAN_EVERY, EXTRACTION_TIMEOUT);
    }
}

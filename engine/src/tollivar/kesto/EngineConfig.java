package tollivar.kesto;

import java.nio.file.Path;
import java.time.Duration;
import java.util.Optional;
import java.util.function.Function;

/**
 * What an engine works on, how often it looks again, and its limits.
 *
 * @param folder the search folder, absolute and normalized
 * @param language ISO 639-2 code choosing the analyzer
 * @param cacheRoot the folder that holds {@code index/}
 * @param rescanEvery pause between passes over the folder
 * @param extractionTimeout time after which a file's parser is given up on
 * @param lockWait how long to wait for an index another engine is still closing
 * @param maxWholeFileBytes files larger than this whose parser reads them whole are indexed by name only
 * @param extractors the parser for each document file
 */
record EngineConfig(Path folder, String language, Path cacheRoot, Duration rescanEvery, Duration extractionTimeout,
        Duration lockWait, long maxWholeFileBytes, Function<Path, Optional<TextExtractor>> extractors) {
    static final Duration RESCAN_EVERY = Duration.ofSeconds(30);
    static final Duration EXTRACTION_TIMEOUT = Duration.ofSeconds(60);
    static final Duration LOCK_WAIT = Duration.ofSeconds(10);
    static final long MAX_WHOLE_FILE_BYTES = 64L * 1024 * 1024;

    static EngineConfig standard(Path folder, String language, Path cacheRoot) {
        return new EngineConfig(folder, language, cacheRoot, RESCAN_EVERY, EXTRACTION_TIMEOUT, LOCK_WAIT,
                MAX_WHOLE_FILE_BYTES, DocumentTypes::extractorFor);
    }

    EngineConfig withRescanEvery(Duration every) {
        return new EngineConfig(folder, language, cacheRoot, every, extractionTimeout, lockWait, maxWholeFileBytes,
                extractors);
    }

    EngineConfig withExtractionTimeout(Duration timeout) {
        return new EngineConfig(folder, language, cacheRoot, rescanEvery, timeout, lockWait, maxWholeFileBytes,
                extractors);
    }

    EngineConfig withExtractors(Function<Path, Optional<TextExtractor>> chosen) {
        return new EngineConfig(folder, language, cacheRoot, rescanEvery, extractionTimeout, lockWait,
                maxWholeFileBytes, chosen);
    }
}

package tollivar.kesto;

import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.attribute.FileTime;
import java.time.Duration;
import java.time.Instant;
import java.util.concurrent.CompletableFuture;
import java.util.concurrent.TimeUnit;
import org.apache.lucene.analysis.standard.StandardAnalyzer;
import org.apache.lucene.index.IndexWriter;
import org.apache.lucene.index.IndexWriterConfig;
import org.apache.lucene.store.FSDirectory;

/** Where indexes live on disk: waiting for one another engine is still closing, and removing old ones. */
public final class IndexStorageTest {
    public void testAnIndexStillHeldIsWaitedForUpToTheLimit() throws Exception {
        try (TempFolder cache = new TempFolder()) {
            Path folder = cache.resolve("index/one");
            Files.createDirectories(folder);
            IndexWriter dying = new IndexWriter(FSDirectory.open(folder), new IndexWriterConfig(new StandardAnalyzer()));
            try (IndexWriter meanwhile = IndexOpener.open(folder, new StandardAnalyzer(), Duration.ofMillis(300))) {
                Check.that(!(meanwhile.getDirectory() instanceof FSDirectory), "in memory once the wait is over");
            }
            CompletableFuture<IndexWriter> opening = CompletableFuture.supplyAsync(() -> open(folder));
            Thread.sleep(500);
            Check.that(!opening.isDone(), "still waiting");
            dying.close();
            dying.getDirectory().close();
            IndexWriter opened = opening.get(10, TimeUnit.SECONDS);
            Check.that(opened.getDirectory() instanceof FSDirectory, "on disk once the other let go");
            opened.close();
            opened.getDirectory().close();
        }
    }

    public void testIndexesUnusedForLongAreRemovedAtStart() throws Exception {
        try (TempFolder cache = new TempFolder()) {
            Path root = Files.createDirectories(cache.resolve("index"));
            Instant now = Instant.now();
            Path current = index(root, "current", now.minus(Duration.ofDays(90)));
            Path recent = index(root, "recent", now.minus(Duration.ofDays(29)));
            Path old = index(root, "old", now.minus(Duration.ofDays(31)));
            Path unmarked = Files.createDirectories(root.resolve("unmarked"));
            Files.setLastModifiedTime(unmarked, FileTime.from(now.minus(Duration.ofDays(40))));
            Path open = index(root, "open", now.minus(Duration.ofDays(31)));
            Path stray = Files.writeString(root.resolve("stray-file"), "not an index");
            IndexWriter holder = new IndexWriter(FSDirectory.open(open), new IndexWriterConfig(new StandardAnalyzer()));
            IndexHousekeeping.markUsed(current);
            IndexHousekeeping.removeUnused(root, current, IndexHousekeeping.UNUSED_FOR);
            holder.close();
            holder.getDirectory().close();
            Check.that(Files.isDirectory(current), "the index being opened stays");
            Check.that(Files.isDirectory(recent), "an index used within 30 days stays");
            Check.that(!Files.exists(old), "an index unused for 31 days goes");
            Check.that(!Files.exists(unmarked), "an unmarked index unchanged for 40 days goes");
            Check.that(Files.isDirectory(open), "an index another engine has open stays");
            Check.that(Files.isRegularFile(stray), "other files are left alone");
        }
    }

    private static IndexWriter open(Path folder) {
        try {
            return IndexOpener.open(folder, new StandardAnalyzer(), Duration.ofSeconds(10));
        } catch (Exception e) {
            throw new IllegalStateException(e);
        }
    }

    private static Path index(Path root, String name, Instant lastUsed) throws Exception {
        Path folder = Files.createDirectories(root.resolve(name));
        Files.writeString(folder.resolve("data"), "index data");
        Files.setLastModifiedTime(Files.createFile(folder.resolve("last-used")), FileTime.from(lastUsed));
        return folder;
    }
}

package tollivar.kesto;

import com.google.gson.JsonArray;
import com.google.gson.JsonElement;
import com.google.gson.JsonParser;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.StandardCopyOption;
import java.util.HashMap;
import java.util.Map;

/**
 * Files whose indexing threw an Error at a moment the index could not record them, for one
 * because its writer closed itself after running out of memory. They are kept in a small file
 * beside the index, as a JSON array of {@code [path, size, modified]} triples, so that the next
 * run indexes them by name only instead of failing on them again. The list is emptied once a
 * pass has committed them to the index.
 */
final class SkippedFiles {
    private static final String FILE_NAME = "skipped.json";

    private final Path file;
    private final Map<String, FileStamp> files = new HashMap<>();

    SkippedFiles(Path indexFolder) {
        this.file = indexFolder.resolve(FILE_NAME);
        load();
    }

    synchronized boolean contains(String path, FileStamp stamp) {
        return stamp.equals(files.get(path));
    }

    synchronized void add(String path, FileStamp stamp) {
        files.put(path, stamp);
        save();
    }

    synchronized void clear() {
        if (files.isEmpty()) {
            return;
        }
        files.clear();
        try {
            Files.deleteIfExists(file);
        } catch (IOException e) {
            Log.problem("cannot remove " + file, e);
        }
    }

    private void load() {
        if (!Files.isRegularFile(file)) {
            return;
        }
        try {
            for (JsonElement entry : JsonParser.parseString(Files.readString(file)).getAsJsonArray()) {
                JsonArray triple = entry.getAsJsonArray();
                files.put(triple.get(0).getAsString(),
                        new FileStamp(triple.get(1).getAsLong(), triple.get(2).getAsLong()));
            }
        } catch (IOException | RuntimeException e) { // unreadable or not of the expected shape
            Log.problem("ignoring unreadable " + file, e);
            files.clear();
        }
    }

    private void save() {
        JsonArray all = new JsonArray();
        files.forEach((path, stamp) -> {
            JsonArray triple = new JsonArray();
            triple.add(path);
            triple.add(stamp.size());
            triple.add(stamp.modifiedMillis());
            all.add(triple);
        });
        Path temporary = file.resolveSibling(FILE_NAME + ".new");
        try {
            Files.writeString(temporary, all.toString(), StandardCharsets.UTF_8);
            Files.move(temporary, file, StandardCopyOption.REPLACE_EXISTING, StandardCopyOption.ATOMIC_MOVE);
        } catch (IOException e) {
            Log.problem("cannot note skipped files in " + file, e);
        }
    }
}

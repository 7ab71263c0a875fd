package tollivar.kesto;

import java.io.IOException;
import java.io.InputStreamReader;
import java.io.Reader;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;

/** Text files are read as UTF-8; undecodable bytes become U+FFFD instead of failing the file. */
final class PlainTextExtractor implements TextExtractor {
    @Override
    public String extract(Path file, int maxChars) throws IOException {
        try (Reader reader = new InputStreamReader(Files.newInputStream(file), StandardCharsets.UTF_8)) {
            StringBuilder text = new StringBuilder();
            char[] buffer = new char[8192];
            int read;
            while (text.length() < maxChars && (read = reader.read(buffer)) >= 0) {
                text.append(buffer, 0, read);
            }
            return TextCut.prefix(text.toString(), maxChars);
        }
    }
}

package tollivar.kesto;

import java.io.IOException;
import java.nio.file.Path;
import java.util.List;
import java.util.Random;
import java.util.stream.IntStream;

/** A reproducible corpus of made-up words: text files in nested folders plus some PDF and DOCX files. */
final class CorpusGenerator {
    private static final int VOCABULARY_SIZE = 5000;
    private final Random random = new Random(20240611L);
    final List<String> vocabulary = IntStream.range(0, VOCABULARY_SIZE).mapToObj(i -> word()).toList();

    /** Writes the corpus and returns the number of documents. */
    int write(Path folder, int textFiles, int pdfFiles, int docxFiles) throws IOException {
        for (int i = 0; i < textFiles; i++) {
            Fixtures.write(folder.resolve("text/" + i % 100 + "/doc" + i + ".txt"), paragraphs(300));
        }
        for (int i = 0; i < pdfFiles; i++) {
            Fixtures.write(folder.resolve("pdf/doc" + i + ".pdf"), sentence(60));
        }
        for (int i = 0; i < docxFiles; i++) {
            Fixtures.write(folder.resolve("docx/doc" + i + ".docx"), paragraphs(300));
        }
        return textFiles + pdfFiles + docxFiles;
    }

    String randomWord() {
        return vocabulary.get(random.nextInt(vocabulary.size()));
    }

    private String paragraphs(int words) {
        StringBuilder text = new StringBuilder();
        for (int i = 0; i < words; i += 20) {
            text.append(sentence(20)).append(i % 100 == 80 ? "\n\n" : " ");
        }
        return text.toString();
    }

    private String sentence(int words) {
        StringBuilder text = new StringBuilder(randomWord());
        for (int i = 1; i < words; i++) {
            text.append(' ').append(randomWord());
        }
        return text.append('.').toString();
    }

    private String word() {
        StringBuilder word = new StringBuilder();
        int length = 4 + random.nextInt(6);
        for (int i = 0; i < length; i++) {
            word.append((char) ('a' + random.nextInt(26)));
        }
        return word.toString();
    }
}

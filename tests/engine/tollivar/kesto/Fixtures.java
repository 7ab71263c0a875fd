package tollivar.kesto;

import java.io.IOException;
import java.io.OutputStream;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.LinkedHashMap;
import java.util.Locale;
import java.util.Map;
import org.apache.pdfbox.pdmodel.PDDocument;
import org.apache.pdfbox.pdmodel.PDPage;
import org.apache.pdfbox.pdmodel.PDPageContentStream;
import org.apache.pdfbox.pdmodel.font.PDType1Font;
import org.apache.poi.hslf.usermodel.HSLFSlideShow;
import org.apache.poi.hssf.usermodel.HSSFWorkbook;

/** Writes small documents of each supported kind (one line of text each) for the tests. */
final class Fixtures {
    /** Writes {@code text} into a new document at {@code file}. */
    interface Writer {
        void write(Path file, String text) throws IOException;
    }

    /** One writer per kind of document, keyed by file extension. */
    static final Map<String, Writer> BY_EXTENSION = byExtension();

    private Fixtures() {
    }

    static Path write(Path file, String text) throws IOException {
        String name = file.getFileName().toString();
        String extension = name.substring(name.lastIndexOf('.') + 1).toLowerCase(Locale.ROOT);
        Files.createDirectories(file.getParent());
        BY_EXTENSION.get(extension).write(file, text);
        return file;
    }

    private static Map<String, Writer> byExtension() {
        Map<String, Writer> writers = new LinkedHashMap<>();
        writers.put("txt", (file, text) -> Files.writeString(file, text));
        writers.put("rtf", Fixtures::rtf);
        writers.put("pdf", Fixtures::pdf);
        writers.put("docx", OoxmlFixture::docx);
        writers.put("xlsx", OoxmlFixture::xlsx);
        writers.put("pptx", OoxmlFixture::pptx);
        writers.put("xls", Fixtures::xls);
        writers.put("ppt", Fixtures::ppt);
        return writers;
    }

    private static void rtf(Path file, String text) throws IOException {
        Files.writeString(file, "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times;}}\\f0 " + text + "\\par}",
                StandardCharsets.US_ASCII);
    }

    private static void pdf(Path file, String text) throws IOException {
        try (PDDocument document = new PDDocument()) {
            PDPage page = new PDPage();
            document.addPage(page);
            try (PDPageContentStream content = new PDPageContentStream(document, page)) {
                content.beginText();
                content.setFont(PDType1Font.HELVETICA, 11);
                content.newLineAtOffset(50, 700);
                content.showText(text);
                content.endText();
            }
            document.save(file.toFile());
        }
    }

    private static void xls(Path file, String text) throws IOException {
        try (HSSFWorkbook workbook = new HSSFWorkbook(); OutputStream out = Files.newOutputStream(file)) {
            workbook.createSheet("Sheet1").createRow(0).createCell(0).setCellValue(text);
            workbook.write(out);
        }
    }

    private static void ppt(Path file, String text) throws IOException {
        try (HSLFSlideShow show = new HSLFSlideShow(); OutputStream out = Files.newOutputStream(file)) {
            show.createSlide().createTextBox().setText(text);
            show.write(out);
        }
    }
}

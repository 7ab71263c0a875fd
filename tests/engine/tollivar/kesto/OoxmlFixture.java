package tollivar.kesto;

import java.io.IOException;
import java.io.OutputStream;
import java.net.URI;
import java.net.URISyntaxException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Path;
import org.apache.poi.openxml4j.exceptions.InvalidFormatException;
import org.apache.poi.openxml4j.opc.OPCPackage;
import org.apache.poi.openxml4j.opc.PackagePart;
import org.apache.poi.openxml4j.opc.PackagePartName;
import org.apache.poi.openxml4j.opc.PackageRelationshipTypes;
import org.apache.poi.openxml4j.opc.PackagingURIHelper;
import org.apache.poi.openxml4j.opc.TargetMode;

/**
 * Minimal docx, xlsx and pptx files written with POI's package API (the XMLBeans based
 * document classes do not run on Debian 12's POI), with the parts and relationships
 * Office itself uses for the main text.
 */
final class OoxmlFixture {
    private static final String OFFICE = "application/vnd.openxmlformats-officedocument.";
    private static final String RELATION = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    private static final String W = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";
    private static final String S = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
    private static final String P = "xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\""
            + " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"";

    private OoxmlFixture() {
    }

    static void docx(Path file, String text) throws IOException {
        try (OPCPackage document = OPCPackage.create(file.toFile())) {
            mainPart(document, "/word/document.xml", OFFICE + "wordprocessingml.document.main+xml",
                    "<w:document " + W + "><w:body><w:p><w:r><w:t>" + text + "</w:t></w:r></w:p></w:body></w:document>");
        }
    }

    static void xlsx(Path file, String text) throws IOException {
        try (OPCPackage document = OPCPackage.create(file.toFile())) {
            PackagePart workbook = mainPart(document, "/xl/workbook.xml", OFFICE + "spreadsheetml.sheet.main+xml",
                    "<workbook " + S + "><sheets><sheet name=\"Sheet1\" sheetId=\"1\"/></sheets></workbook>");
            part(workbook, "worksheets/sheet1.xml", OFFICE + "spreadsheetml.worksheet+xml", "worksheet",
                    "<worksheet " + S + "><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c>"
                            + "<c r=\"B1\"><v>4711</v></c></row></sheetData></worksheet>");
            part(workbook, "sharedStrings.xml", OFFICE + "spreadsheetml.sharedStrings+xml", "sharedStrings",
                    "<sst " + S + "><si><t>" + text + "</t></si></sst>");
        }
    }

    static void pptx(Path file, String text) throws IOException {
        try (OPCPackage document = OPCPackage.create(file.toFile())) {
            PackagePart presentation = mainPart(document, "/ppt/presentation.xml",
                    OFFICE + "presentationml.presentation.main+xml", "<p:presentation " + P + "/>");
            part(presentation, "slides/slide1.xml", OFFICE + "presentationml.slide+xml", "slide",
                    "<p:sld " + P + "><p:cSld><p:spTree><p:sp><p:txBody><a:p><a:r><a:t>" + text
                            + "</a:t></a:r></a:p></p:txBody></p:sp></p:spTree></p:cSld></p:sld>");
        }
    }

    private static PackagePart mainPart(OPCPackage document, String name, String contentType, String xml)
            throws IOException {
        try {
            PackagePartName partName = PackagingURIHelper.createPartName(name);
            PackagePart part = write(document.createPart(partName, contentType), xml);
            document.addRelationship(partName, TargetMode.INTERNAL, PackageRelationshipTypes.CORE_DOCUMENT);
            return part;
        } catch (InvalidFormatException e) {
            throw new IOException(e);
        }
    }

    private static void part(PackagePart from, String relativeName, String contentType, String relation, String xml)
            throws IOException {
        try {
            PackagePartName name = PackagingURIHelper.createPartName(
                    PackagingURIHelper.resolvePartUri(from.getPartName().getURI(), new URI(relativeName)));
            write(from.getPackage().createPart(name, contentType), xml);
            from.addRelationship(name, TargetMode.INTERNAL, RELATION + relation);
        } catch (InvalidFormatException | URISyntaxException e) {
            throw new IOException(e);
        }
    }

    private static PackagePart write(PackagePart part, String xml) throws IOException {
        try (OutputStream out = part.getOutputStream()) {
            out.write(("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>" + xml)
                    .getBytes(StandardCharsets.UTF_8));
        }
        return part;
    }
}

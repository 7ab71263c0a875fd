package tollivar.kesto;

import java.io.IOException;
import java.io.InputStream;
import java.io.Writer;
import javax.xml.stream.XMLInputFactory;
import javax.xml.stream.XMLStreamConstants;
import javax.xml.stream.XMLStreamException;
import javax.xml.stream.XMLStreamReader;

/**
 * Copies the words of one OOXML part. Text runs are {@code <t>} elements in all three
 * formats (w:t, a:t, and the spreadsheet's t); spreadsheet cells also hold numbers and
 * formula results in {@code <v>}, except where v is an index into the shared strings.
 * Paragraph, row and cell ends become separators so words do not run together.
 */
final class OoxmlPartText {
    private static final XMLInputFactory XML = secureFactory();

    private final XMLStreamReader reader;
    private final Writer out;
    private boolean inText;
    private boolean cellIsSharedString;

    private OoxmlPartText(XMLStreamReader reader, Writer out) {
        this.reader = reader;
        this.out = out;
    }

    static void copy(InputStream xml, Writer out) throws XMLStreamException, IOException {
        XMLStreamReader reader = XML.createXMLStreamReader(xml);
        try {
            new OoxmlPartText(reader, out).copyAll();
        } finally {
            reader.close();
        }
    }

    private void copyAll() throws XMLStreamException, IOException {
        while (reader.hasNext()) {
            switch (reader.next()) {
                case XMLStreamConstants.START_ELEMENT -> start(reader.getLocalName());
                case XMLStreamConstants.CHARACTERS, XMLStreamConstants.CDATA -> characters();
                case XMLStreamConstants.END_ELEMENT -> end(reader.getLocalName());
                default -> {
                }
            }
        }
    }

    private void start(String name) throws IOException {
        switch (name) {
            case "t" -> inText = true;
            case "v" -> inText = !cellIsSharedString;
            case "c" -> cellIsSharedString = "s".equals(reader.getAttributeValue(null, "t"));
            case "tab" -> out.write('\t');
            case "br", "cr" -> out.write('\n');
            default -> {
            }
        }
    }

    private void characters() throws IOException {
        if (inText) {
            out.write(reader.getTextCharacters(), reader.getTextStart(), reader.getTextLength());
        }
    }

    private void end(String name) throws IOException {
        switch (name) {
            case "t", "v" -> inText = false;
            case "c" -> out.write('\t');
            case "p", "si", "row" -> out.write('\n');
            default -> {
            }
        }
    }

    /** No DTDs and no external entities: document parts are untrusted input. */
    private static XMLInputFactory secureFactory() {
        XMLInputFactory factory = XMLInputFactory.newFactory();
        factory.setProperty(XMLInputFactory.SUPPORT_DTD, false);
        factory.setProperty(XMLInputFactory.IS_SUPPORTING_EXTERNAL_ENTITIES, false);
        return factory;
    }
}

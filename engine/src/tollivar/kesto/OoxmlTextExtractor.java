package tollivar.kesto;

import java.io.InputStream;
import java.net.URI;
import java.nio.file.Path;
import java.util.ArrayDeque;
import java.util.ArrayList;
import java.util.Deque;
import java.util.HashSet;
import java.util.List;
import java.util.Set;
import org.apache.poi.openxml4j.exceptions.InvalidFormatException;
import org.apache.poi.openxml4j.opc.OPCPackage;
import org.apache.poi.openxml4j.opc.PackageAccess;
import org.apache.poi.openxml4j.opc.PackagePart;
import org.apache.poi.openxml4j.opc.PackageRelationship;
import org.apache.poi.openxml4j.opc.PackagingURIHelper;
import org.apache.poi.openxml4j.opc.TargetMode;

/**
 * docx, xlsx and pptx. POI's package layer (openxml4j) opens the file and resolves its
 * relationships; the text of the parts that carry the document's words is then read with
 * {@link OoxmlPartText}. POI's higher level OOXML classes are not used: on Debian 12 their
 * XMLBeans schema classes are incomplete and fail at run time.
 */
final class OoxmlTextExtractor implements TextExtractor {
    /** Relationship kinds (last segment of the type URI) that lead to parts holding text. */
    private static final Set<String> TEXT_PARTS = Set.of("officeDocument", "header", "footer", "footnotes",
            "endnotes", "comments", "sharedStrings", "worksheet", "slide", "notesSlide");

    @Override
    public String extract(Path file, int maxChars) throws Exception {
        OPCPackage document = OPCPackage.open(file.toFile(), PackageAccess.READ);
        CappedWriter text = new CappedWriter(maxChars);
        try {
            for (PackagePart part : textParts(document)) {
                try (InputStream xml = part.getInputStream()) {
                    OoxmlPartText.copy(xml, text);
                }
            }
        } catch (CappedWriter.Full enough) {
            // the limit is reached; what was collected is the document's text
        } finally {
            document.revert();
        }
        return text.toString();
    }

    /** The text parts, main document first, found by following relationships from the package root. */
    private static List<PackagePart> textParts(OPCPackage document) throws InvalidFormatException {
        List<PackagePart> parts = new ArrayList<>();
        Set<URI> seen = new HashSet<>();
        Deque<Iterable<PackageRelationship>> pending = new ArrayDeque<>();
        pending.add(document.getRelationships());
        while (!pending.isEmpty()) {
            for (PackageRelationship relation : pending.poll()) {
                PackagePart part = textPart(document, relation);
                if (part != null && seen.add(part.getPartName().getURI())) {
                    parts.add(part);
                    pending.add(part.getRelationships());
                }
            }
        }
        return parts;
    }

    private static PackagePart textPart(OPCPackage document, PackageRelationship relation)
            throws InvalidFormatException {
        String type = relation.getRelationshipType();
        if (relation.getTargetMode() != TargetMode.INTERNAL
                || !TEXT_PARTS.contains(type.substring(type.lastIndexOf('/') + 1))) {
            return null;
        }
        URI target = PackagingURIHelper.resolvePartUri(relation.getSourceURI(), relation.getTargetURI());
        return document.getPart(PackagingURIHelper.createPartName(target));
    }
}

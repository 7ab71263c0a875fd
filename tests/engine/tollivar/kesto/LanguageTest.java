package tollivar.kesto;

import java.io.IOException;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.Map;
import org.apache.lucene.analysis.Analyzer;
import org.apache.lucene.analysis.TokenStream;
import org.apache.lucene.analysis.tokenattributes.CharTermAttribute;

/** Language codes choose the analyzer and, with the search folder, the index folder. */
public final class LanguageTest {
    public void testEachLanguageAnalyzesItsText() throws IOException {
        String[][] cases = {
            {"eng", "Running dogs", "run"},
            {"DEU", "Die Häuser", "haus"},
            {"fre", "les chevaux", "cheval"},
            {"spa", "las canciones", "cancion"},
            {"ita", "le canzoni", "canzon"},
            {"por", "as canções", "canca"},
            {"dut", "de fietsen", "fiets"},
            {"rus", "книги", "книг"},
            {"swe", "bilarna", "bil"},
            {"zho", "我们在北京工作", "北京"},
            {"jpn", "東京都に住んでいます", "東京"},
            {"klingon", "Running dogs", "running"},
        };
        for (String[] c : cases) {
            List<String> tokens = tokens(LanguageAnalyzer.forCode(c[0]).analyzer(), c[1]);
            Check.that(tokens.contains(c[2]), c[0] + " gives " + c[2] + " from " + c[1] + ": " + tokens);
        }
    }

    public void testIndexFolderDependsOnFolderAndAnalyzer() {
        Path cache = Path.of("/cache/tollivar");
        Path docs = Path.of("/home/u/Documents");
        Map<String, String> sameIndex = Map.of("ger", "deu", "fre", "fra", "dut", "nld", "zho", "chi", "xx", "yy");
        sameIndex.forEach((code, synonym) -> Check.equal(folder(cache, docs, code), folder(cache, docs, synonym),
                code + " and " + synonym + " share an index"));
        Check.that(!folder(cache, docs, "eng").equals(folder(cache, docs, "deu")), "a language change re-indexes");
        Check.that(!folder(cache, docs, "eng").equals(folder(cache, Path.of("/home/u/Other"), "eng")),
                "one index per folder");
        Check.equal(cache.resolve("index"), folder(cache, docs, "eng").getParent(), "under the cache's index folder");
    }

    public void testCacheRootFollowsXdg() {
        String home = System.getProperty("user.home");
        Check.equal(Path.of("/xdg/tollivar"), IndexLocation.cacheRoot(Map.of("XDG_CACHE_HOME", "/xdg")), "XDG");
        Check.equal(Path.of(home, ".cache/tollivar"), IndexLocation.cacheRoot(Map.of()), "unset");
        Check.equal(Path.of(home, ".cache/tollivar"), IndexLocation.cacheRoot(Map.of("XDG_CACHE_HOME", "rel")),
                "relative ignored");
    }

    private static Path folder(Path cache, Path docs, String code) {
        return IndexLocation.indexFolder(cache, docs, LanguageAnalyzer.keyOf(code));
    }

    private static List<String> tokens(Analyzer analyzer, String text) throws IOException {
        List<String> tokens = new ArrayList<>();
        try (TokenStream stream = analyzer.tokenStream(IndexFields.CONTENT, text)) {
            CharTermAttribute term = stream.addAttribute(CharTermAttribute.class);
            stream.reset();
            while (stream.incrementToken()) {
                tokens.add(term.toString());
            }
            stream.end();
        }
        return tokens;
    }
}

package tollivar.kesto;

import java.util.Locale;
import org.apache.lucene.analysis.Analyzer;
import org.apache.lucene.analysis.cn.smart.SmartChineseAnalyzer;
import org.apache.lucene.analysis.de.GermanAnalyzer;
import org.apache.lucene.analysis.en.EnglishAnalyzer;
import org.apache.lucene.analysis.es.SpanishAnalyzer;
import org.apache.lucene.analysis.fr.FrenchAnalyzer;
import org.apache.lucene.analysis.it.ItalianAnalyzer;
import org.apache.lucene.analysis.ja.JapaneseAnalyzer;
import org.apache.lucene.analysis.nl.DutchAnalyzer;
import org.apache.lucene.analysis.pt.PortugueseAnalyzer;
import org.apache.lucene.analysis.ru.RussianAnalyzer;
import org.apache.lucene.analysis.standard.StandardAnalyzer;
import org.apache.lucene.analysis.sv.SwedishAnalyzer;

/**
 * The analyzer picked by the ISO 639-2 language code the engine is started with.
 * The key names the analyzer: synonymous codes share a key, and the key is part of
 * the index folder name so that a language change builds a fresh index.
 */
record LanguageAnalyzer(String key, Analyzer analyzer) {
    static LanguageAnalyzer forCode(String code) {
        String key = keyOf(code);
        return new LanguageAnalyzer(key, create(key));
    }

    static String keyOf(String code) {
        String lower = code.strip().toLowerCase(Locale.ROOT);
        return switch (lower) {
            case "ger" -> "deu";
            case "fre" -> "fra";
            case "dut" -> "nld";
            case "zho" -> "chi";
            case "eng", "deu", "fra", "spa", "ita", "por", "nld", "rus", "swe", "chi", "jpn" -> lower;
            default -> "std";
        };
    }

    private static Analyzer create(String key) {
        return switch (key) {
            case "eng" -> new EnglishAnalyzer();
            case "deu" -> new GermanAnalyzer();
            case "fra" -> new FrenchAnalyzer();
            case "spa" -> new SpanishAnalyzer();
            case "ita" -> new ItalianAnalyzer();
            case "por" -> new PortugueseAnalyzer();
            case "nld" -> new DutchAnalyzer();
            case "rus" -> new RussianAnalyzer();
            case "swe" -> new SwedishAnalyzer();
            case "chi" -> new SmartChineseAnalyzer();
            case "jpn" -> new JapaneseAnalyzer();
            default -> new StandardAnalyzer();
        };
    }
}

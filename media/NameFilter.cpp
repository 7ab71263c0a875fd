/*
 * Matches file names by suffix, ignoring case, where each suffix is the pattern minus its first
 * character (e.g. "*.jpg" gives ".jpg"). ASCII names checked against all-ASCII patterns take a
 * byte loop over lowered suffixes; anything else falls back to QString comparison.
 */
#include "media/NameFilter.h"

namespace {

char lowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool endsWithIgnoringCase(const char *name, int length, const QByteArray &lowerSuffix)
{
    const int size = lowerSuffix.size();
    if (length < size)
        return false;
    const char *tail = name + length - size;
    for (int i = 0; i < size; ++i) {
        // Only the name is lowered here; the suffix was lowered when the filter was built.
        if (lowerAscii(tail[i]) != lowerSuffix[i])
            return false;
    }
    return true;
}

} // namespace

NameFilter::NameFilter(const QStringList &patterns) : given(patterns)
{
    for (const QString &pattern : patterns) {
        const QByteArray suffix = pattern.mid(1).toUtf8().toLower();
        // A single pattern with non-ASCII bytes turns the byte path off for every name, as its
        // suffix would not compare byte for byte with case folded.
        asciiPatterns = asciiPatterns && isAscii(suffix.constData(), suffix.size());
        asciiSuffixes.push_back(suffix);
    }
}

bool NameFilter::matches(const QString &name) const
{
    for (const QString &pattern : given) {
        if (name.endsWith(QStringView(pattern).mid(1), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

bool NameFilter::matches(const char *name, int length) const
{
    if (isAscii(name, length))
        return matchesAscii(name, length);
    return matches(QString::fromUtf8(name, length));
}

bool NameFilter::matchesAscii(const char *name, int length) const
{
    if (!asciiPatterns)
        return matches(QString::fromLatin1(name, length));
    for (const QByteArray &suffix : asciiSuffixes) {
        if (endsWithIgnoringCase(name, length, suffix))
            return true;
    }
    return false;
}

bool NameFilter::isAscii(const char *bytes, int length)
{
    for (int i = 0; i < length; ++i) {
        if (static_cast<unsigned char>(bytes[i]) >= 0x80)
            return false;
    }
    return true;
}

#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

// File name patterns of the form "*suffix", matched against the end of a name ignoring
// case. ASCII names, the common case, are matched on their bytes; any other name as the
// text it decodes to, with Unicode case folding.
class NameFilter
{
public:
    explicit NameFilter(const QStringList &patterns);

    bool matches(const QString &name) const;
    // name is UTF-8, as file names are taken here.
    bool matches(const char *name, int length) const;
    // The same for a name known to be ASCII.
    bool matchesAscii(const char *name, int length) const;

    static bool isAscii(const char *bytes, int length);

private:
    QStringList given;
    // The patterns' suffixes in lower case, when every one is ASCII.
    std::vector<QByteArray> asciiSuffixes;
    bool asciiPatterns = true;
};

/*
 * Two checks on a desktop entry file. One takes the value of the first line starting "Exec=",
 * undoes the entry's escapes and lets /bin/sh split it into words; the other runs
 * desktop-file-validate with merged output.
 */
#include "tests/common/DesktopEntryCheck.h"

#include "tests/common/TestDirs.h"

#include <QProcess>

namespace {

QString execValue(const QString &entryFile)
{
    const QStringList lines = QString::fromUtf8(readFile(entryFile)).split('\n');
    for (const QString &line : lines) {
        if (line.startsWith("Exec="))
            return line.mid(5);
    }
    return QString();
}

// A backslash before s, n, t or r becomes a space, newline, tab or return. Before any other
// character only the backslash is dropped, and a trailing lone backslash stays: a\sb reads "a b".
QString withoutStringEscapes(const QString &value)
{
    QString plain;
    for (int i = 0; i < value.size(); ++i) {
        if (value.at(i) != '\\' || i + 1 == value.size()) {
            plain += value.at(i);
            continue;
        }
        const QChar escaped = value.at(++i);
        plain += escaped == 's'   ? QChar(' ')
                 : escaped == 'n' ? QChar('\n')
                 : escaped == 't' ? QChar('\t')
                 : escaped == 'r' ? QChar('\r')
                                  : escaped;
    }
    return plain;
}

} // namespace

QStringList desktopEntryCommand(const QString &entryFile)
{
    const QString command = withoutStringEscapes(execValue(entryFile)).replace("%%", "%");
    QProcess shell;
    // printf '%s\n' prints each word sh makes on its own line, so splitting on newlines gives the
    // arguments; removeLast drops the empty piece after the final newline.
    shell.start("/bin/sh", {"-c", "printf '%s\\n' " + command});
    shell.waitForFinished();
    QStringList arguments = QString::fromUtf8(shell.readAllStandardOutput()).split('\n');
    arguments.removeLast();
    return arguments;
}

QString desktopEntryProblems(const QString &entryFile)
{
    QProcess validator;
    validator.setProcessChannelMode(QProcess::MergedChannels);
    validator.start("desktop-file-validate", {entryFile});
    if (!validator.waitForFinished(20000))
        return "desktop-file-validate did not run: " + validator.errorString();
    const QString output = QString::fromUtf8(validator.readAll()).trimmed();
    // A nonzero exit with no output is still reported, so it never reads as a pass.
    if (validator.exitCode() != 0 && output.isEmpty())
        return "desktop-file-validate failed";
    return output;
}

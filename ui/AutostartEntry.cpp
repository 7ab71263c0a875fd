/*
 * Writes and deletes the desktop entry that starts the program at login, in the autostart folder
 * under the user's configuration location. entryText quotes the program path by the Exec key's
 * rules, then escapes the whole Exec line as a string value; discovery only adds one argument.
 * write and remove log a warning and return false on failure, and removing an entry that is not
 * there counts as success.
 */
#include "ui/AutostartEntry.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>

namespace {

// One argument of an Exec key, quoted, with the four characters that stay special
// inside quotes escaped and the percent sign doubled.
QString execArgument(const QString &argument)
{
    QString quoted;
    for (const QChar c : argument) {
        // For example, a path containing $ gets \$ inside the quotes, and escapedValue later turns
        // that into \\$ for the string value.
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    // Doubling runs after the quoting, so 50%.bin becomes 50%%.bin and is not taken as a field
    // code.
    return '"' + quoted.replace('%', "%%") + '"';
}

// The escapes of a desktop entry string value.
QString escapedValue(QString value)
{
    // Backslashes are doubled first, so the backslashes that the later replacements add are not
    // doubled again.
    return value.replace('\\', "\\\\")
        .replace('\n', "\\n")
        .replace('\t', "\\t")
        .replace('\r', "\\r");
}

QString entryText(const QString &program, bool discovery)
{
    QStringList exec = {execArgument(program), "--autostart"};
    if (discovery)
        exec << "--discovery";
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Tollivar\n"
                          "Comment=Serves pictures and document search to the Tollivar phone app\n"
                          "Icon=app.tollivar.Tollivar\n"
                          "Exec=%1\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(escapedValue(exec.join(' ')));
}

} // namespace

AutostartEntry::AutostartEntry(QString program) : program(std::move(program)) {}

QString AutostartEntry::path()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           "/autostart/app.tollivar.Tollivar.desktop";
}

bool AutostartEntry::exists() const
{
    return QFileInfo::exists(path());
}

bool AutostartEntry::write(bool discovery) const
{
    QSaveFile file(path());
    // mkpath creates the autostart folder if needed. QSaveFile writes to a temporary file and
    // replaces the entry only on commit, so a failed write leaves any earlier entry as it was.
    const bool written = QDir().mkpath(QFileInfo(path()).path()) &&
                         file.open(QIODevice::WriteOnly) &&
                         file.write(entryText(program, discovery).toUtf8()) >= 0 && file.commit();
    if (!written)
        qWarning().noquote() << "Cannot write the autostart entry" << path() + ":"
                             << file.errorString();
    return written;
}

bool AutostartEntry::remove() const
{
    QFile file(path());
    // A missing file counts as removed.
    if (!file.exists() || file.remove())
        return true;
    qWarning().noquote() << "Cannot delete the autostart entry" << path() + ":"
                         << file.errorString();
    return false;
}

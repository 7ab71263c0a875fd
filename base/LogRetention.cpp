/*
 * Lists the folder's log files by name, newest first, and deletes every one after the first keep.
 * A failed deletion is logged and the remaining files are still deleted.
 */
#include "base/LogRetention.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

void pruneLogFiles(const QString &folder, int keep)
{
    const QDir logDir(folder);
    // The start time in the name sorts them: newest first.
    const QStringList names =
        logDir.entryList({"log-*.txt"}, QDir::Files, QDir::Name | QDir::Reversed)
            .filter(QRegularExpression(QStringLiteral("^log-\\d{8}-\\d{6}\\.txt$")));
    // With keep 0 every log file is deleted; when keep is at least the count, none are.
    for (int i = keep; i < names.size(); ++i) {
        QFile old(logDir.filePath(names.at(i)));
        if (!old.remove())
            qWarning().noquote() << "Cannot delete the old log file" << old.fileName() + ":"
                                 << old.errorString();
    }
}

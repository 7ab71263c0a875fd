/*
 * Writes every message except debug ones, one per line, to a time-stamped file in a log folder
 * next to applicationDir. A mutex keeps lines from different threads whole, and each line is
 * flushed at once.
 */
#include "app/LogHandler.h"

#include <QDateTime>
#include <QMutex>
#include <QMutexLocker>

QFile logFile;

namespace {
QMutex logMutex;
}

void openLogFile(const QString &applicationDir)
{
    const QString stamp = QDateTime::currentDateTime().toString("yyyyMMdd-hhmmss");
    logFile.setFileName(applicationDir + "/../log/log-" + stamp + ".txt");
    logFile.open(QIODevice::WriteOnly | QIODevice::Append);
}

void logMessageHandler(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtDebugMsg)
        return;
    const QByteArray line = message.toLocal8Bit();
    QMutexLocker lock(&logMutex);
    logFile.write(line);
    logFile.write("\n");
    logFile.flush();
}

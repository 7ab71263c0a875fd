#include "base/LogHandler.h"

#include <QDateTime>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>

#include <cstdio>

namespace {
// Reached from the message handler, which Qt calls as a plain function.
QMutex logMutex;
QFile logFile; // guarded by logMutex
} // namespace

QString openLogFile(const QString &folder)
{
    const QString stamp = QDateTime::currentDateTime().toString("yyyyMMdd-hhmmss");
    QMutexLocker lock(&logMutex);
    logFile.close();
    logFile.setFileName(folder + "/log-" + stamp + ".txt");
    logFile.open(QIODevice::WriteOnly | QIODevice::Append);
    return logFile.fileName();
}

void closeLogFile()
{
    QMutexLocker lock(&logMutex);
    logFile.close();
}

void logMessageHandler(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtDebugMsg)
        return;
    const QByteArray line = message.toLocal8Bit();
    QMutexLocker lock(&logMutex);
    if (!logFile.isOpen()) {
        // Before the log file is open, or when it cannot be opened, the message goes to
        // standard error instead of being lost.
        std::fprintf(stderr, "%s\n", line.constData());
        return;
    }
    logFile.write(line);
    logFile.write("\n");
    logFile.flush();
}

/*
 * Installs a handler that appends each non-debug message to a process-wide list under a mutex, so
 * messages from every thread land there. The constructor empties the list first and the destructor
 * puts the previous handler back; captured messages are not passed on to it.
 */
#include "tests/common/LogCapture.h"

#include <QTest>

namespace {
QMutex captureMutex;
QStringList captured;
} // namespace

LogCapture::LogCapture()
{
    clear();
    previous = qInstallMessageHandler(&LogCapture::handler);
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(previous);
}

void LogCapture::handler(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type == QtDebugMsg)
        return;
    QMutexLocker lock(&captureMutex);
    captured << text;
}

QStringList LogCapture::lines() const
{
    QMutexLocker lock(&captureMutex);
    return captured;
}

bool LogCapture::contains(const QString &line) const
{
    return lines().contains(line);
}

bool LogCapture::waitFor(const QString &line, int timeoutMs) const
{
    return QTest::qWaitFor([&] { return contains(line); }, timeoutMs);
}

void LogCapture::clear()
{
    QMutexLocker lock(&captureMutex);
    captured.clear();
}

/*
 * Records Qt messages into a process-wide list while a MessageLog exists. The constructor clears
 * the list, turns recording on and installs record() as the handler. record() appends under the
 * mutex only while recording, and passes warnings and worse on to the handler installed before it,
 * outside the lock. Queries filter the list by severity rank rather than by the enum's values.
 */
#include "tests/common/MessageLog.h"

#include <QMutexLocker>
#include <QTest>

namespace {

struct Entry
{
    QtMsgType type;
    QString text;
};

// Process-wide, so that a connection thread still logging while a MessageLog goes
// away never touches a destroyed object.
QMutex mutex;
QList<Entry> entries;
QtMessageHandler previous = nullptr;
bool recording = false;

// Message types in increasing severity; QtInfoMsg's value does not follow that order.
int severity(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return 0;
    case QtInfoMsg:
        return 1;
    case QtWarningMsg:
        return 2;
    case QtCriticalMsg:
        return 3;
    case QtFatalMsg:
        return 4;
    }
    return 4;
}
} // namespace

MessageLog::MessageLog()
{
    QMutexLocker lock(&mutex);
    // A second live instance would save record() itself as the previous handler.
    Q_ASSERT(!recording);
    entries.clear();
    recording = true;
    previous = qInstallMessageHandler(&MessageLog::record);
}

MessageLog::~MessageLog()
{
    qInstallMessageHandler(previous);
    QMutexLocker lock(&mutex);
    recording = false;
}

QStringList MessageLog::texts(QtMsgType lowest) const
{
    QMutexLocker lock(&mutex);
    QStringList result;
    for (const Entry &entry : entries) {
        if (severity(entry.type) >= severity(lowest))
            result << entry.text;
    }
    return result;
}

bool MessageLog::contains(const QString &line) const
{
    return texts(QtInfoMsg).contains(line);
}

bool MessageLog::waitFor(const QString &line, int timeoutMs) const
{
    return QTest::qWaitFor([&] { return contains(line); }, timeoutMs);
}

bool MessageLog::waitForFragment(const QString &fragment, int timeoutMs) const
{
    return QTest::qWaitFor([&] { return texts(QtInfoMsg).join('\n').contains(fragment); },
                           timeoutMs);
}

void MessageLog::clear()
{
    QMutexLocker lock(&mutex);
    entries.clear();
}

void MessageLog::record(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    QtMessageHandler forward = nullptr;
    {
        QMutexLocker lock(&mutex);
        if (recording)
            entries.append({type, text});
        forward = previous;
    }
    // Debug and info messages go only to the list; forwarding waits until the lock is released, so
    // the mutex isn't held while another handler runs.
    if (forward && severity(type) >= severity(QtWarningMsg))
        forward(type, context, text);
}

/*
 * Routes every Qt message into the single live UiMessageLog through a static handler reached by a
 * file-level pointer. Entries are appended under a mutex, and warnings and worse are passed on to
 * the handler that was replaced.
 */
#include "tests/common/UiMessageLog.h"

#include <QMutexLocker>

namespace {
UiMessageLog *active = nullptr;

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
    // A value outside the switch counts as the most severe.
    return 4;
}
} // namespace

UiMessageLog::UiMessageLog()
{
    Q_ASSERT(!active);
    active = this;
    previous = qInstallMessageHandler(&UiMessageLog::record);
}

UiMessageLog::~UiMessageLog()
{
    // The old handler goes back before the pointer is cleared, so record() never runs with a null
    // active.
    qInstallMessageHandler(previous);
    active = nullptr;
}

QStringList UiMessageLog::texts(QtMsgType lowest) const
{
    QMutexLocker lock(&mutex);
    QStringList result;
    for (const Entry &entry : entries) {
        if (severity(entry.type) >= severity(lowest))
            result << entry.text;
    }
    return result;
}

void UiMessageLog::clear()
{
    QMutexLocker lock(&mutex);
    entries.clear();
}

void UiMessageLog::record(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    {
        QMutexLocker lock(&active->mutex);
        active->entries.append({type, text});
    }
    // Debug and info messages are only recorded; warnings and above also reach the previous
    // handler.
    if (active->previous && severity(type) >= severity(QtWarningMsg))
        active->previous(type, context, text);
}

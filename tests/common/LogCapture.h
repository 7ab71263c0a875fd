#pragma once

#include <QMutex>
#include <QStringList>
#include <QtGlobal>

// Collects the info, warning and critical messages of every thread while it lives,
// in the exact text the log file would get.
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();

    QStringList lines() const;
    bool contains(const QString &line) const;
    // Processes events until a line equal to `line` was logged.
    bool waitFor(const QString &line, int timeoutMs = 10000) const;
    void clear();

private:
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &text);
    QtMessageHandler previous;
};

#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// Records every message sent through Qt's message functions while it exists, from
// any thread, and puts the previous handler back when destroyed. One at a time.
class MessageLog
{
public:
    MessageLog();
    ~MessageLog();
    MessageLog(const MessageLog &) = delete;
    MessageLog &operator=(const MessageLog &) = delete;

    // The texts recorded so far at the given level or above (debug: everything).
    QStringList texts(QtMsgType lowest = QtDebugMsg) const;
    QStringList warnings() const { return texts(QtWarningMsg); }
    // Whether a message of level info or above reads exactly `line`.
    bool contains(const QString &line) const;
    // Processes events until a message of level info or above reads exactly `line`, or
    // (waitForFragment) holds `fragment` somewhere.
    bool waitFor(const QString &line, int timeoutMs = 10000) const;
    bool waitForFragment(const QString &fragment, int timeoutMs = 10000) const;
    void clear();

private:
    static void record(QtMsgType type, const QMessageLogContext &context, const QString &text);
};

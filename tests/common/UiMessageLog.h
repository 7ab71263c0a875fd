#pragma once

#include <QMutex>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// Records every message sent through Qt's message functions while it exists, from
// any thread, and puts the previous handler back when destroyed. One at a time.
class UiMessageLog
{
public:
    UiMessageLog();
    ~UiMessageLog();
    UiMessageLog(const UiMessageLog &) = delete;
    UiMessageLog &operator=(const UiMessageLog &) = delete;

    // The texts recorded so far at the given level or above (debug: everything).
    QStringList texts(QtMsgType lowest = QtDebugMsg) const;
    QStringList warnings() const { return texts(QtWarningMsg); }
    void clear();

private:
    struct Entry
    {
        QtMsgType type;
        QString text;
    };

    static void record(QtMsgType type, const QMessageLogContext &context, const QString &text);

    mutable QMutex mutex;
    QList<Entry> entries;
    QtMessageHandler previous;
};

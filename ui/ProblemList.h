#pragma once

#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

// Failures the user must act on, as the window lists them: one sentence per source (a
// word such as "config"), in the order they first arose.
class ProblemList : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QStringList texts READ texts NOTIFY textsChanged)

public:
    using QObject::QObject;

    QStringList texts() const;

    // Shows `text` as the problem of `source`, in place of the one it had; an empty text
    // clears it.
    void report(const QString &source, const QString &text);

signals:
    void textsChanged();

private:
    QVector<QPair<QString, QString>> lines; // source, text
};

/*
 * Parses the engine's status lines into EngineStatus values and turns a status into the text the
 * window shows. Only a line that fits one of the reported forms exactly yields a status; anything
 * else yields nothing.
 */
#include "search/EngineStatus.h"

#include <QList>
#include <QLocale>

namespace {

// The window speaks English, so its numbers are grouped the English way.
QString count(int number)
{
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(number);
}

// A field that is not a decimal number, or that is negative, fails the whole line.
std::optional<int> number(const QByteArray &text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < 0)
        return std::nullopt;
    return value;
}

} // namespace

EngineStatus EngineStatus::unavailable(const QString &reason)
{
    EngineStatus status;
    status.state = Unavailable;
    status.reason = reason;
    return status;
}

std::optional<EngineStatus> EngineStatus::fromLine(const QByteArray &line)
{
    const QByteArray prefix = "state ";
    if (!line.startsWith(prefix))
        return std::nullopt;
    // Trimming also drops the line's trailing newline. A bare "state unavailable " therefore
    // becomes "unavailable", which matches no form and yields nothing.
    const QByteArray rest = line.mid(prefix.size()).trimmed();
    if (rest.startsWith("unavailable "))
        return unavailable(QString::fromUtf8(rest.mid(int(qstrlen("unavailable ")))));
    // A doubled space leaves an empty field, which number() rejects.
    const QList<QByteArray> fields = rest.split(' ');
    EngineStatus status;
    // For example, "state indexing 12 40" gives Indexing with done 12 and total 40.
    if (fields.size() == 3 && fields[0] == "indexing") {
        const std::optional<int> done = number(fields[1]);
        const std::optional<int> total = number(fields[2]);
        if (!done || !total)
            return std::nullopt;
        status.state = Indexing;
        status.done = *done;
        status.total = *total;
        return status;
    }
    if (fields.size() == 2 && fields[0] == "ready") {
        const std::optional<int> total = number(fields[1]);
        if (!total)
            return std::nullopt;
        status.state = Ready;
        status.total = *total;
        return status;
    }
    return std::nullopt;
}

QString EngineStatus::text() const
{
    switch (state) {
    case Off:
        return {};
    case Starting:
        return QStringLiteral("Starting document search");
    case Indexing:
        return QString("Indexing %1 of %2 documents").arg(count(done), count(total));
    case Ready:
        // A total of 1 reads "1 document"; 0 or more than 1 reads "documents".
        return QString("Document search ready: %1 %2")
            .arg(count(total), total == 1 ? "document" : "documents");
    case Unavailable:
        return "Document search unavailable: " + reason;
    }
    // Reached only for a value outside the enum.
    return {};
}

bool EngineStatus::operator==(const EngineStatus &other) const
{
    // Every field is compared, so a change of reason alone counts as a new status.
    return state == other.state && done == other.done && total == other.total &&
           reason == other.reason;
}

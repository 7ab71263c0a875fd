#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The search engine's state as the window shows it under the search box.
//
// The engine reports its state as lines on its standard output (its standard error
// carries diagnostics only), each replacing the state before it:
//   "state indexing DONE TOTAL"  DONE of the TOTAL documents in the folder are indexed
//   "state ready TOTAL"          all TOTAL documents in the folder are indexed
//   "state unavailable REASON"   the engine cannot search and is about to exit
// Numbers are decimal, fields are separated by one space. The other states are the
// program's own: no folder shared, an engine launched that has not reported yet, and
// unavailable for a reason found outside the engine (no Java, the engine died).
struct EngineStatus
{
    enum State
    {
        Off,
        Starting,
        Indexing,
        Ready,
        Unavailable,
    };

    State state = Off;
    int done = 0;
    int total = 0;
    QString reason;

    static EngineStatus unavailable(const QString &reason);
    // The state a line of the engine's output reports; nothing for any other line.
    static std::optional<EngineStatus> fromLine(const QByteArray &line);

    // "Indexing 1,234 of 5,000 documents", "Document search unavailable: <reason>", ...;
    // empty when there is nothing to say.
    QString text() const;

    bool operator==(const EngineStatus &other) const;
    bool operator!=(const EngineStatus &other) const { return !(*this == other); }
};

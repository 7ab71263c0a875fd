#pragma once

#include "ui/SearchResultModel.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>

// The window's document search: the search box asks, the results list shows what the
// engine found and opens a result with the desktop's default application, and the line
// under the box shows the engine's state.
class DesktopSearch : public QObject
{
    Q_OBJECT
    // The line under the search box: indexing progress, ready, or why search is unavailable.
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)
    // Whether document search is unavailable; status then says why.
    Q_PROPERTY(bool unavailable READ unavailable NOTIFY statusChanged)
    Q_PROPERTY(SearchResultModel *results READ results CONSTANT)

public:
    // Milliseconds since the epoch; spaces searches apart.
    using Clock = std::function<qint64()>;

    explicit DesktopSearch(QObject *parent = nullptr);

    QString status() const { return statusText; }
    bool unavailable() const { return isUnavailable; }
    SearchResultModel *results() { return &resultList; }
    // Replaces the clock that spaces the searches apart; for tests.
    void setClock(Clock newClock) { clock = std::move(newClock); }

    // Asks for a search of `text` (sigSearch), unless it is empty or comes too soon
    // after the last one.
    Q_INVOKABLE void doSearch(const QString &text);
    // Opens the file at `path` with the desktop's default application.
    Q_INVOKABLE void openFile(const QString &path);
    Q_INVOKABLE void clearSearch();

    // Shows the engine's reply as the results.
    void onSearchDone(const QByteArray &result);
    void setStatus(const QString &text, bool unavailable);

signals:
    void sigSearch(const QString &text);
    void statusChanged();

private:
    SearchResultModel resultList;
    QString statusText;
    bool isUnavailable = false;
    Clock clock;
    qint64 lastSearchMs = 0;
};

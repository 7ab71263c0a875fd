/*
 * Spaces out search requests from the screen and forwards them as sigSearch, turns the engine's
 * raw reply into rows of the results model, and opens a chosen file through the desktop. The
 * engine's status and availability are published together, with statusChanged emitted only when
 * either of them differs.
 */
#include "ui/DesktopSearch.h"

#include "ui/SearchResultRows.h"

#include <QDateTime>
#include <QDebug>
#include <QDesktopServices>
#include <QUrl>

namespace {
// Searches closer together than this are dropped: the search box reports the same
// text again when it loses focus right after Enter.
constexpr qint64 searchSpacingMs = 1000;
} // namespace

DesktopSearch::DesktopSearch(QObject *parent)
    : QObject(parent), clock(&QDateTime::currentMSecsSinceEpoch)
{
}

void DesktopSearch::doSearch(const QString &text)
{
    if (text.isEmpty())
        return;
    const qint64 now = clock();
    // lastSearchMs starts at 0, so with the epoch clock the first search passes; searches at 10000
    // and 10600 ms: the second is dropped because 600 < 1000.
    if (now - lastSearchMs < searchSpacingMs)
        return;
    // Only a search that goes through moves the mark, so dropped repeats do not extend the wait.
    lastSearchMs = now;
    qDebug().noquote() << "doSearch " + text;
    emit sigSearch(text);
}

void DesktopSearch::openFile(const QString &path)
{
    if (path.isEmpty())
        return;
    qDebug().noquote() << "request open " + path;
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void DesktopSearch::clearSearch()
{
    resultList.clear();
}

void DesktopSearch::onSearchDone(const QByteArray &result)
{
    qDebug() << "search done ";
    resultList.setResults(searchResultRows(result));
}

void DesktopSearch::setStatus(const QString &text, bool unavailable)
{
    // One signal serves both properties, so it fires when either changes and never for a repeat of
    // the same state.
    if (text == statusText && unavailable == isUnavailable)
        return;
    statusText = text;
    isUnavailable = unavailable;
    emit statusChanged();
}

#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class SearchLink;
class ShareSettings;

// Runs the desktop window's searches on a worker thread: each query is one blocking
// exchange with the search engine.
class SearchWork : public QObject
{
    Q_OBJECT
public:
    // Both must outlive this object; hits outside share's folder are dropped.
    SearchWork(SearchLink &link, const ShareSettings &share, QObject *parent = nullptr)
        : QObject(parent), link(link), share(share)
    {
    }

public slots:
    // Asks the engine for `query` and emits sigSearchDone() once with its reply (empty
    // when the engine could not answer), less any hit outside the shared folder.
    void doSearch(const QString &query);

signals:
    void sigSearchDone(const QByteArray &result);

private:
    SearchLink &link;
    const ShareSettings &share;
};

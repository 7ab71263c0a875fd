#include "search/SearchWork.h"

#include "base/ShareSettings.h"
#include "search/HitFilter.h"
#include "search/SearchExchange.h"
#include "search/SearchLink.h"

#include <QDebug>

void SearchWork::doSearch(const QString &query)
{
    qDebug() << "start search " << query;
    // The engine expects exactly this form; the query is deliberately not escaped.
    const QString command = "[\"" + query + "\"]";
    const QByteArray reply = link.exchange(command, DesktopSearchCommand);
    const QByteArray result = hitsInsideFolder(reply, share.folder()); // the folder as it is now
    qDebug() << "search done " << result.size();
    emit sigSearchDone(result);
}

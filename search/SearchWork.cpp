#include "search/SearchWork.h"

#include "search/SearchExchange.h"

#include <QDebug>

void SearchWork::doSearch(const QString &query)
{
    qDebug() << "start search " << query;
    // The engine expects exactly this form; the query is deliberately not escaped.
    const QString command = "[\"" + query + "\"]";
    const QByteArray result = sendSearchCommand(command, DesktopSearchCommand);
    qDebug() << "search done " << result.size();
    emit sigSearchDone(result);
}

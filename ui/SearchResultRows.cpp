#include "ui/SearchResultRows.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

namespace {

SearchResultItem rowFrom(const QJsonObject &hit)
{
    const QStringList lines = hit.value("content").toString().split('\n');
    return {hit.value("path").toString(), lines.value(0), lines.value(1)};
}

} // namespace

QList<SearchResultItem> searchResultRows(const QByteArray &reply)
{
    // The reply is logged as text up to its first zero byte.
    if (!reply.isEmpty())
        qDebug().noquote() << QString::fromUtf8(reply.constData());
    const QJsonDocument document = QJsonDocument::fromJson(reply);
    QList<SearchResultItem> rows;
    if (!document.isArray())
        return rows;
    const QJsonArray hits = document.array();
    for (const QJsonValue &hit : hits)
        rows.append(rowFrom(hit.toObject()));
    return rows;
}

/*
 * Parses the reply as JSON and keeps the hits whose path passes isInsideFolder.
 */
#include "search/HitFilter.h"

#include "base/SharedFolder.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

QByteArray hitsInsideFolder(const QByteArray &reply, const QString &folder)
{
    // An empty reply gives an empty result without parsing.
    if (reply.isEmpty())
        return {};
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(reply, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return {};
    const QJsonArray hits = document.array();
    QJsonArray kept;
    for (const QJsonValue &hit : hits) {
        // A hit that is not an object, or whose path is missing or not a string, is dropped.
        const QJsonValue path = hit.toObject().value("path");
        if (path.isString() && isInsideFolder(path.toString(), folder))
            kept.append(hit);
    }
    // Equal counts mean nothing was dropped, so the original bytes are returned.
    if (kept.size() == hits.size())
        return reply;
    return QJsonDocument(kept).toJson(QJsonDocument::Compact);
}

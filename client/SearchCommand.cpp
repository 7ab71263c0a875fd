#include "client/SearchCommand.h"

#include "base/ShareSettings.h"
#include "base/ThreadId.h"
#include "client/ClientDataHandler.h"
#include "client/MessageType.h"
#include "search/HitFilter.h"
#include "search/SearchExchange.h"
#include "search/SearchLink.h"

#include <QDebug>

namespace SearchCommand {

void searchDocuments(ClientDataHandler &handler)
{
    const QString query = handler.requestAfterToken().rest();
    qDebug() << "[" << threadId() << "]"
             << "ClientConnection::onReadReady PC_SEARCH_DOC start " << query;
    const QByteArray reply = handler.services.search.exchange(query, PhoneSearchCommand);
    // The folder as it is after the exchange: a hit from a folder that was shared when
    // the search began, but is no longer, never reaches the phone.
    const QByteArray result = hitsInsideFolder(reply, handler.services.share.folder());
    qDebug() << "[" << threadId() << "]"
             << "ClientConnection::onReadReady PC_SEARCH_DOC done " << result.size();
    // Sent from its own storage: an engine answer may be larger than the message buffer.
    handler.send(PC_SEARCH_DOC, handler.reply(), result);
}

} // namespace SearchCommand

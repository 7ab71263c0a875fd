#include "app/PhoneWiring.h"

#include "client/ConnectionCount.h"
#include "client/ServerConnection.h"
#include "ui/MyGlobalObject.h"

namespace {

// For as long as the listener lives.
void countListedPhones(ClientModel &clients, ConnectionCount &count, QObject &listener)
{
    const auto follow = [&clients, &count] { count.store(clients.rowCount()); };
    QObject::connect(&clients, &QAbstractItemModel::rowsInserted, &listener, follow);
    QObject::connect(&clients, &QAbstractItemModel::rowsRemoved, &listener, follow);
}

} // namespace

void connectPhones(ServerConnection &phoneListener, MyGlobalObject &global, ConnectionCount &count)
{
    countListedPhones(*global.clientModel(), count, phoneListener);
    QObject::connect(&phoneListener, &ServerConnection::sigConnected, &global,
                     &MyGlobalObject::onClientConnected);
    QObject::connect(&phoneListener, &ServerConnection::sigDisConnected, &global,
                     &MyGlobalObject::onClientDisConnected);
    QObject::connect(&phoneListener, &ServerConnection::sigLoginRefused, &global,
                     &MyGlobalObject::onLoginRefused);
    QObject::connect(&phoneListener, &ServerConnection::sigListenFailed, &global,
                     [&global, &phoneListener](const QString &reason) {
                         global.reportProblem(
                             "media port",
                             QString("Phones cannot connect: port %1 is not available (%2).")
                                 .arg(phoneListener.requestedPort())
                                 .arg(reason));
                     });
    QObject::connect(&phoneListener, &ServerConnection::sigTooManyPhones, &global,
                     [&global](int limit) {
                         global.reportProblem(
                             "phones", QString("Too many phones connected (limit %1)").arg(limit));
                     });
    QObject::connect(&phoneListener, &ServerConnection::sigPhonesAcceptedAgain, &global,
                     [&global] { global.reportProblem("phones", QString()); });
}

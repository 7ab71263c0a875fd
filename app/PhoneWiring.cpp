/*
 * Connects the phone listener's signals to the window's phone list, access panel and problem list,
 * and keeps a connection count equal to that list's row count. Each connection has a context
 * object and ends when it is destroyed, but the lambdas capture the other objects by reference, so
 * those must outlive the context.
 */
#include "app/PhoneWiring.h"

#include "client/ConnectionCount.h"
#include "client/ServerConnection.h"
#include "ui/MainWindow.h"

namespace {

// For as long as the listener lives.
void countListedPhones(ClientModel &phones, ConnectionCount &count, QObject &listener)
{
    // Stores the full row count after every insert or removal rather than counting steps, so the
    // count cannot drift from the list.
    const auto follow = [&phones, &count] { count.store(phones.rowCount()); };
    QObject::connect(&phones, &QAbstractItemModel::rowsInserted, &listener, follow);
    QObject::connect(&phones, &QAbstractItemModel::rowsRemoved, &listener, follow);
}

void listPhones(ServerConnection &phoneListener, ClientModel &phones)
{
    // A disconnect passes the same name and address pair that the matching connect added.
    QObject::connect(&phoneListener, &ServerConnection::sigConnected, &phones,
                     [&phones](const QString &name, const QString &address) {
                         phones.addClient({name, address});
                     });
    QObject::connect(&phoneListener, &ServerConnection::sigDisConnected, &phones,
                     [&phones](const QString &name, const QString &address) {
                         phones.removeClient({name, address});
                     });
}

void reportListenerProblems(ServerConnection &phoneListener, ProblemList &problems)
{
    QObject::connect(&phoneListener, &ServerConnection::sigListenFailed, &problems,
                     [&problems, &phoneListener](const QString &reason) {
                         // Filed under the "media port" key; the port shown is the one asked for,
                         // since listening on it failed.
                         problems.report(
                             "media port",
                             QString("Phones cannot connect: port %1 is not available (%2).")
                                 .arg(phoneListener.requestedPort())
                                 .arg(reason));
                     });
    QObject::connect(
        &phoneListener, &ServerConnection::sigTooManyPhones, &problems, [&problems](int limit) {
            problems.report("phones", QString("Too many phones connected (limit %1)").arg(limit));
        });
    // Reports an empty text under the same "phones" key as the too-many report.
    QObject::connect(&phoneListener, &ServerConnection::sigPhonesAcceptedAgain, &problems,
                     [&problems] { problems.report("phones", QString()); });
}

} // namespace

void connectPhones(ServerConnection &phoneListener, MainWindow &window, ConnectionCount &count)
{
    countListedPhones(window.phones, count, phoneListener);
    listPhones(phoneListener, window.phones);
    QObject::connect(&phoneListener, &ServerConnection::sigLoginRefused, &window.access,
                     &PhoneAccess::onLoginRefused);
    reportListenerProblems(phoneListener, window.problems);
}

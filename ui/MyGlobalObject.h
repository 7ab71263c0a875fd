#pragma once

#include "discovery/AdvertisingThread.h"
#include "ui/ClientModel.h"
#include "ui/SearchResultModel.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

// The window's view of the server: its identity, the search folder, the discovery
// switch, the connected phones and the search results. Exposed to the screens as
// "myGlobalObject"; its slots run on the GUI thread.
class MyGlobalObject : public QObject
{
    Q_OBJECT
    Q_PROPERTY(
        QString searchFolder MEMBER searchFolder WRITE setSearchFolder NOTIFY searchFolderChanged)
    Q_PROPERTY(QString discoveryAddress READ discoveryAddress WRITE ignoreDiscoveryAddress NOTIFY
                   discoveryAddressChanged)
    Q_PROPERTY(
        int discoveryPort READ discoveryPort WRITE ignoreDiscoveryPort NOTIFY discoveryPortChanged)
    Q_PROPERTY(int mediaPort READ mediaPort WRITE ignoreMediaPort NOTIFY mediaPortChanged)
    Q_PROPERTY(int counter MEMBER counter WRITE setCounter NOTIFY counterChanged)
    Q_PROPERTY(QString serverName READ serverName WRITE ignoreServerName NOTIFY serverNameChanged)
    Q_PROPERTY(QString serverID READ serverID WRITE ignoreServerID NOTIFY serverIDChanged)
    // The line under the search box: indexing progress, ready, or why search is unavailable.
    Q_PROPERTY(QString searchStatus READ searchStatus NOTIFY searchStatusChanged)
    // Whether document search is unavailable; searchStatus then says why.
    Q_PROPERTY(bool searchUnavailable READ searchUnavailable NOTIFY searchStatusChanged)

public:
    // Milliseconds since the epoch.
    using Clock = std::function<qint64()>;

    static MyGlobalObject *instance();

    ClientModel *clientModel() { return &clients; }
    SearchResultModel *searchResultModel() { return &searchResults; }
    bool isAdvertising() const { return !advertiser.paused; }
    // Replaces the clock that spaces the searches apart; for tests.
    void setClock(Clock newClock) { clock = std::move(newClock); }

    void setSearchFolder(const QString &folder);
    void setCounter(int value);

    QString discoveryAddress() const;
    int discoveryPort() const;
    int mediaPort() const;
    QString serverName() const;
    QString serverID() const;
    QString searchStatus() const { return searchStatusText; }
    bool searchUnavailable() const { return searchIsUnavailable; }

    // The screens may write these properties; the settings stay as they are.
    void ignoreDiscoveryAddress(const QString &) {}
    void ignoreDiscoveryPort(int) {}
    void ignoreMediaPort(int) {}
    void ignoreServerName(const QString &) {}
    void ignoreServerID(const QString &) {}

signals:
    void searchFolderChanged();
    void sigSearch(QString text);
    void discoveryAddressChanged();
    void discoveryPortChanged();
    void mediaPortChanged();
    void counterChanged();
    void serverNameChanged();
    void serverIDChanged();
    void searchStatusChanged();

public slots:
    void doSomething(const QString &text);
    void doBrowse(const QUrl &url);
    void startAdvertising();
    void stopAdvertising();
    void onClientConnected(const QString &name, const QString &address);
    void onClientDisConnected(const QString &name, const QString &address);
    void doSearch(const QString &text);
    void onSearchDone(const QByteArray &result);
    void openFile(const QString &text);
    void clearSearch();
    void setSearchStatus(const QString &text, bool unavailable);

private:
    MyGlobalObject();

    QString searchFolder;
    int counter = 0;
    AdvertisingThread advertiser;
    ClientModel clients;
    SearchResultModel searchResults;
    qint64 lastSearchMs = 0;
    QString searchStatusText;
    bool searchIsUnavailable = false;
    Clock clock;
};

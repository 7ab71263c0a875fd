#include "ui/MyGlobalObject.h"

#include "app/ConfigFile.h"
#include "app/Settings.h"
#include "client/ConnectionCount.h"
#include "ui/SearchResultRows.h"

#include <QDateTime>
#include <QDebug>
#include <QDesktopServices>
#include <QSysInfo>

namespace {
// Searches closer together than this are dropped: the search box reports the same
// text again when it loses focus right after Enter.
constexpr qint64 searchSpacingMs = 1000;
} // namespace

MyGlobalObject *MyGlobalObject::instance()
{
    static MyGlobalObject *const single = new MyGlobalObject;
    return single;
}

MyGlobalObject::MyGlobalObject()
    : searchFolder(::searchFolder()), clock(&QDateTime::currentMSecsSinceEpoch)
{
    advertiser.start(QThread::InheritPriority);
}

void MyGlobalObject::setSearchFolder(const QString &folder)
{
    qDebug().noquote() << "setSearchFolder " + folder;
    if (folder == searchFolder)
        return;
    searchFolder = folder;
    saveConfig(folder);
    emit searchFolderChanged();
}

void MyGlobalObject::setCounter(int value)
{
    qDebug().noquote() << "setCounter " + QString::number(value);
    if (value == counter)
        return;
    counter = value;
    emit counterChanged();
}

QString MyGlobalObject::discoveryAddress() const
{
    return ::discoveryAddress;
}

int MyGlobalObject::discoveryPort() const
{
    return ::discoveryPort;
}

int MyGlobalObject::mediaPort() const
{
    return ::mediaPort;
}

QString MyGlobalObject::serverName() const
{
    return QSysInfo::prettyProductName();
}

QString MyGlobalObject::serverID() const
{
    return getDeviceId();
}

void MyGlobalObject::doSomething(const QString &text)
{
    qDebug().noquote() << "MyGlobalObject doSomething called with" << text;
}

void MyGlobalObject::doBrowse(const QUrl &url)
{
    qDebug().noquote() << "doBrowse " + url.toString();
    const QString folder = url.toLocalFile();
    if (folder.isEmpty()) {
        qWarning().noquote() << "doBrowse: not a local folder " + url.toString();
        return;
    }
    setSearchFolder(folder);
}

void MyGlobalObject::startAdvertising()
{
    advertiser.paused = false;
}

void MyGlobalObject::stopAdvertising()
{
    advertiser.paused = true;
}

void MyGlobalObject::onClientConnected(const QString &name, const QString &address)
{
    clients.addClient({name, address});
    connectionCount.store(clients.rowCount());
}

void MyGlobalObject::onClientDisConnected(const QString &name, const QString &address)
{
    clients.removeClient({name, address});
    connectionCount.store(clients.rowCount());
}

void MyGlobalObject::doSearch(const QString &text)
{
    if (text.isEmpty())
        return;
    const qint64 now = clock();
    if (now - lastSearchMs < searchSpacingMs)
        return;
    lastSearchMs = now;
    qDebug().noquote() << "doSearch " + text;
    emit sigSearch(text);
}

void MyGlobalObject::onSearchDone(const QByteArray &result)
{
    qDebug() << "search done ";
    searchResults.setResults(searchResultRows(result));
}

void MyGlobalObject::openFile(const QString &text)
{
    if (text.isEmpty())
        return;
    qDebug().noquote() << "request open " + text;
    QDesktopServices::openUrl(QUrl::fromLocalFile(text));
}

void MyGlobalObject::clearSearch()
{
    searchResults.clear();
}

void MyGlobalObject::setSearchStatus(const QString &text, bool unavailable)
{
    if (text == searchStatusText && unavailable == searchIsUnavailable)
        return;
    searchStatusText = text;
    searchIsUnavailable = unavailable;
    emit searchStatusChanged();
}

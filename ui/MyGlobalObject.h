#pragma once

#include "discovery/AdvertisingThread.h"
#include "ui/AccountModel.h"
#include "ui/AutostartEntry.h"
#include "ui/ClientModel.h"
#include "ui/RefusedLoginModel.h"
#include "ui/SearchResultModel.h"

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QVector>

#include <functional>

class Settings;

// The window's view of the server: its identity, certificate fingerprint and addresses,
// the search folder, the discovery and start-at-login switches, the accounts and
// refused logins, the
// connected phones, the search results and the problems the user must act on. Exposed
// to the screens as "myGlobalObject"; its slots run on the GUI thread.
class MyGlobalObject : public QObject
{
    Q_OBJECT
    Q_PROPERTY(
        QString searchFolder READ searchFolder WRITE setSearchFolder NOTIFY searchFolderChanged)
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
    Q_PROPERTY(bool advertising READ isAdvertising NOTIFY advertisingChanged)
    Q_PROPERTY(
        bool startAtLogin READ startsAtLogin WRITE setStartAtLogin NOTIFY startAtLoginChanged)
    // Whether HEIC, HEIF, AVIF and WebP pictures are shared too.
    Q_PROPERTY(bool modernPictures READ modernPictures WRITE setModernPictures NOTIFY
                   modernPicturesChanged)
    // Failures the user must act on, one sentence each, in the order they first arose.
    Q_PROPERTY(QStringList problems READ problems NOTIFY problemsChanged)
    // What a phone can check that it talks to this server; empty without a certificate.
    Q_PROPERTY(QString certificateFingerprint READ certificateFingerprint CONSTANT)
    // The certificate authority file a phone must trust; empty when there is none.
    Q_PROPERTY(QString caCertificate READ caCertificate CONSTANT)
    // Where phones reach this server: "192.168.1.20 : 12004", one line per address.
    Q_PROPERTY(QStringList lanAddresses READ lanAddresses NOTIFY lanAddressesChanged)
    // The phone accounts (user names) and the logins they turned away.
    Q_PROPERTY(AccountModel *accounts READ accountModel CONSTANT)
    Q_PROPERTY(RefusedLoginModel *refusedLogins READ refusedLoginModel CONSTANT)

public:
    // Milliseconds since the epoch; spaces searches apart and dates refused logins.
    using Clock = std::function<qint64()>;
    using AddressSource = std::function<QList<QHostAddress>()>;

    // Shows and changes `settings`; the discovery switch pauses and resumes advertiser,
    // which the caller owns and runs. Both must outlive this object.
    MyGlobalObject(Settings &settings, AdvertisingThread &advertiser, QObject *parent = nullptr);

    ClientModel *clientModel() { return &clients; }
    SearchResultModel *searchResultModel() { return &searchResults; }
    AccountModel *accountModel() { return &accounts; }
    RefusedLoginModel *refusedLoginModel() { return &refusedLogins; }
    // Keeps the addresses the window shows up to date from now on.
    void followNetwork();
    bool isAdvertising() const { return !advertiser.paused; }
    // Replaces the clock that spaces the searches apart; for tests.
    void setClock(Clock newClock) { clock = std::move(newClock); }
    // Replaces where the machine's addresses come from and reads them at once; for tests.
    void setAddressSource(AddressSource source);

    // Whether the desktop session starts this program at login (its autostart entry).
    bool startsAtLogin() const { return autostart.exists(); }
    // Writes or removes the autostart entry. The copy started at login announces itself
    // when discovery is on: the entry follows the discovery switch while it exists.
    void setStartAtLogin(bool on);

    QString searchFolder() const;
    void setSearchFolder(const QString &folder);
    void setCounter(int value);
    // Saves the switch; the picture list follows through modernPicturesChanged().
    void setModernPictures(bool on);
    bool modernPictures() const;

    QString discoveryAddress() const;
    int discoveryPort() const;
    int mediaPort() const;
    QString serverName() const;
    QString serverID() const;
    QString searchStatus() const { return searchStatusText; }
    bool searchUnavailable() const { return searchIsUnavailable; }
    QStringList problems() const;
    QString certificateFingerprint() const { return fingerprint; }
    QString caCertificate() const { return caFile; }
    QStringList lanAddresses() const { return addressLines; }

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
    void advertisingChanged();
    void startAtLoginChanged();
    void modernPicturesChanged();
    void problemsChanged();
    void lanAddressesChanged();

public slots:
    void doSomething(const QString &text);
    void doBrowse(const QUrl &url);
    void startAdvertising();
    void stopAdvertising();
    void onClientConnected(const QString &name, const QString &address);
    void onClientDisConnected(const QString &name, const QString &address);
    void onLoginRefused(const QString &name, const QString &address);
    void doSearch(const QString &text);
    void onSearchDone(const QByteArray &result);
    void openFile(const QString &text);
    void clearSearch();
    void setSearchStatus(const QString &text, bool unavailable);
    // Shows `text` as the problem of `source` (a word such as "config"), in place of the
    // one it had; an empty text clears it.
    void reportProblem(const QString &source, const QString &text);
    // Reads the machine's addresses again; after followNetwork() a timer calls it every
    // few seconds, so the window follows a change of network.
    void refreshAddresses();

private:
    void onAdvertisingChanged();
    // Writes the configuration file; a failure is the problem of "config".
    void saveSettings();

    Settings &settings;
    int counter = 0;
    AdvertisingThread &advertiser;
    AutostartEntry autostart;
    ClientModel clients;
    SearchResultModel searchResults;
    qint64 lastSearchMs = 0;
    QString searchStatusText;
    bool searchIsUnavailable = false;
    Clock clock;
    QVector<QPair<QString, QString>> problemLines; // source, text
    QString fingerprint;
    QString caFile;
    AddressSource addressSource;
    QStringList addressLines;
    QTimer addressTimer;
    AccountModel accounts;
    RefusedLoginModel refusedLogins;
};

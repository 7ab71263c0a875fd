#pragma once

#include "base/ServerConfig.h"

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

// What the window tells the user about this server: its name and id, the certificate a
// phone can check and the addresses a phone can connect to.
class ServerFacts : public QObject
{
    Q_OBJECT
    // The machine's name, as the discovery announcement gives it.
    Q_PROPERTY(QString serverName READ serverName CONSTANT)
    // The device id phones receive.
    Q_PROPERTY(QString serverID READ serverID CONSTANT)
    // What a phone can check that it talks to this server; empty without a certificate.
    Q_PROPERTY(QString certificateFingerprint READ certificateFingerprint CONSTANT)
    // The certificate authority file a phone must trust; empty when there is none.
    Q_PROPERTY(QString caCertificate READ caCertificate CONSTANT)
    // Where phones reach this server: "192.168.1.20 : 12004", one line per address.
    Q_PROPERTY(QStringList lanAddresses READ lanAddresses NOTIFY lanAddressesChanged)

public:
    using AddressSource = std::function<QList<QHostAddress>()>;

    explicit ServerFacts(const ServerConfig &config, QObject *parent = nullptr);

    QString serverName() const;
    QString serverID() const { return deviceId; }
    QString certificateFingerprint() const { return fingerprint; }
    QString caCertificate() const { return caFile; }
    QStringList lanAddresses() const { return addressLines; }

    // The port the phone listener listens on, once it does: the configured one may be 0,
    // a free port the system picks.
    void setMediaPort(int port);
    // Keeps the addresses up to date from now on.
    void followNetwork();
    // Replaces where the machine's addresses come from and reads them at once; for tests.
    void setAddressSource(AddressSource source);
    // Reads the machine's addresses again; after followNetwork() a timer calls it every
    // few seconds, so the window follows a change of network.
    void refreshAddresses();

signals:
    void lanAddressesChanged();

private:
    const QString deviceId;
    int mediaPort;
    const QString fingerprint;
    const QString caFile;
    AddressSource addressSource;
    QStringList addressLines;
    QTimer addressTimer;
};

#pragma once

#include <QHostAddress>
#include <QList>
#include <QNetworkInterface>
#include <QSemaphore>
#include <QSet>
#include <QString>
#include <QThread>
#include <QUdpSocket>

#include <atomic>
#include <chrono>
#include <functional>

struct ServerConfig;

// Sends the identity record to the discovery multicast group once per interval on
// every network the desktop is on, while not paused. Starts paused. The program lets
// it run until the process ends; destroying it stops the thread first.
class AdvertisingThread : public QThread
{
public:
    using Interval = std::chrono::milliseconds;
    // The interfaces to send on, asked afresh before every round.
    using InterfaceList = std::function<QList<QNetworkInterface>()>;

    static constexpr Interval defaultInterval{2000};

    // Announces the device id of `config` to its discovery group and port.
    explicit AdvertisingThread(const ServerConfig &config, Interval interval = defaultInterval,
                               InterfaceList interfaces = {});
    ~AdvertisingThread() override;

    std::atomic<bool> paused{true};

protected:
    void run() override;

private:
    void announce(quint16 destinationPort);
    // Empty when the record left on `network`, otherwise the reason it did not.
    QString sendOn(const QNetworkInterface &network, quint16 destinationPort);
    void noteOutcome(const QString &network, const QString &failure);

    QUdpSocket udpSocket;
    QByteArray record;
    QHostAddress groupAddress;
    int port;
    Interval interval;
    InterfaceList interfaces;
    // Interfaces whose last send failed; each failure is reported once, not every round.
    QSet<QString> failingNetworks;
    QSemaphore stopRequest;
};

#pragma once

#include <QHostAddress>
#include <QSemaphore>
#include <QThread>
#include <QUdpSocket>

#include <atomic>

// Sends the identity record to the discovery multicast group every two seconds
// while not paused. Starts paused. The program lets it run until the process ends;
// destroying it stops the thread first.
class AdvertisingThread : public QThread
{
public:
    AdvertisingThread();
    ~AdvertisingThread() override;

    std::atomic<bool> paused{true};

protected:
    void run() override;

private:
    QUdpSocket udpSocket;
    QHostAddress groupAddress;
    int port;
    QSemaphore stopRequest;
};

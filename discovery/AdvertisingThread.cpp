#include "discovery/AdvertisingThread.h"

#include "app/Settings.h"
#include "app/ThreadId.h"
#include "discovery/IdentityRecord.h"

#include <QDebug>

namespace {
constexpr int intervalMs = 2000;
}

AdvertisingThread::AdvertisingThread() : groupAddress(discoveryAddress), port(discoveryPort)
{
    // Bound here so the system picks the source port; after this only run() sends on it.
    udpSocket.bind(QHostAddress(QHostAddress::AnyIPv4), 0);
}

AdvertisingThread::~AdvertisingThread()
{
    stopRequest.release();
    wait();
}

void AdvertisingThread::run()
{
    const QByteArray record = IdentityRecord::current();
    const auto destinationPort = static_cast<quint16>(port);
    while (!stopRequest.tryAcquire(1, intervalMs)) {
        if (paused.load(std::memory_order_relaxed))
            continue;
        qDebug() << "[" << threadId() << "]"
                 << "send adv msg ";
        udpSocket.writeDatagram(record, groupAddress, destinationPort);
    }
}

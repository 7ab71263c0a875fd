#include "app/Settings.h"
#include "discovery/AdvertisingThread.h"
#include "discovery/IdentityRecord.h"

#include <QUdpSocket>
#include <QtTest>

class DiscoveryTest : public QObject
{
    Q_OBJECT
private slots:
    void recordLayout_data();
    void recordLayout();
    void advertiserSendsOnlyWhileUnpaused();
};

void DiscoveryTest::recordLayout_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("10-digit id, 18-byte name")
        << "4294967295"
        << "Debian GNU/Linux 1"
        << QByteArray("TLVR") + char(10) + "4294967295" + char(18) + "Debian GNU/Linux 1" +
               QByteArray(128 - 34, '\0');
    QTest::newRow("empty id") << ""
                              << "Box"
                              << QByteArray("TLVR") + char(0) + char(3) + "Box" +
                                     QByteArray(128 - 9, '\0');
    QTest::newRow("200-byte name is cut to fill the record")
        << "0123456789" << QString(200, 'n')
        << QByteArray("TLVR") + char(10) + "0123456789" + char(112) + QByteArray(112, 'n');
    QTest::newRow("long id is cut at 16 bytes")
        << QString(20, '7') << "x"
        << QByteArray("TLVR") + char(16) + QByteArray(16, '7') + char(1) + "x" +
               QByteArray(128 - 23, '\0');
}

void DiscoveryTest::recordLayout()
{
    QFETCH(QString, id);
    QFETCH(QString, name);
    QFETCH(QByteArray, expected);
    const QByteArray record = IdentityRecord::build(id, name);
    QCOMPARE(record.size(), 128);
    QCOMPARE(record, expected);
}

// Multicast reception on loopback depends on the host's routing, so the advertiser is
// pointed at a unicast loopback receiver: the send path is the same.
void DiscoveryTest::advertiserSendsOnlyWhileUnpaused()
{
    QUdpSocket receiver;
    QVERIFY(receiver.bind(QHostAddress(QHostAddress::LocalHost), 0));
    resetSettings();
    deviceId = "77";
    discoveryAddress = "127.0.0.1";
    discoveryPort = receiver.localPort();

    AdvertisingThread advertiser;
    advertiser.start();
    QVERIFY(!receiver.waitForReadyRead(2500));

    advertiser.paused = false;
    QList<QByteArray> datagrams;
    while (datagrams.size() < 2 && receiver.waitForReadyRead(5000)) {
        while (receiver.hasPendingDatagrams()) {
            QByteArray datagram(int(receiver.pendingDatagramSize()), '\0');
            receiver.readDatagram(datagram.data(), datagram.size());
            datagrams << datagram;
        }
    }
    QCOMPARE(datagrams.size(), 2);
    QCOMPARE(datagrams.at(0), IdentityRecord::current());
    QCOMPARE(datagrams.at(1), datagrams.at(0));
}

QTEST_GUILESS_MAIN(DiscoveryTest)
#include "tst_discovery.moc"

#include "app/Settings.h"
#include "client/PeerAddress.h"
#include "tests/common/MessageLog.h"
#include "tests/common/PhoneClient.h"
#include "tests/common/PhoneServer.h"
#include "tests/common/TestDirs.h"

#include <QtTest>

// Connection threads: the life cycle of a phone's connection and what the window and
// the log learn about it.
class ConnectionTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void peerAddressText_data();
    void peerAddressText();
    void silentPhoneLeavesEmptyDisconnectLine();
    void loginAndDisconnectReachTheListener();
    void slowCommandDoesNotHoldUpOtherPhones();
    void missingKeyRefusesTheConnection();

private:
    std::unique_ptr<PhoneServer> server;
};

void ConnectionTest::initTestCase()
{
    resetSettings();
    server = std::make_unique<PhoneServer>();
}

void ConnectionTest::peerAddressText_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("text");
    QTest::newRow("ipv4") << "192.168.1.7"
                          << "192.168.1.7";
    QTest::newRow("ipv4-mapped") << "::ffff:192.168.1.7"
                                 << "192.168.1.7";
    QTest::newRow("ipv6") << "fe80::1"
                          << "fe80::1";
    QTest::newRow("loopback v6") << "::1"
                                 << "::1";
}

void ConnectionTest::peerAddressText()
{
    QFETCH(QString, address);
    QFETCH(QString, text);
    QCOMPARE(::peerAddressText(QHostAddress(address)), text);
}

void ConnectionTest::silentPhoneLeavesEmptyDisconnectLine()
{
    MessageLog log;
    {
        PhoneClient phone;
        QVERIFY(phone.connectTo(server->port()));
    }
    QVERIFY(log.waitFor("Disconnect user  \"\"  from  \"\""));
}

void ConnectionTest::loginAndDisconnectReachTheListener()
{
    MessageLog log;
    QSignalSpy connected(&server->listener(), &ServerConnection::sigConnected);
    QSignalSpy disconnected(&server->listener(), &ServerConnection::sigDisConnected);
    auto first = std::make_unique<PhoneClient>();
    auto second = std::make_unique<PhoneClient>();
    QVERIFY(first->connectTo(server->port()));
    QVERIFY(second->connectTo(server->port()));
    QVERIFY(first->login("pixel"));
    QVERIFY(second->login("pixel"));
    QTRY_COMPARE(connected.count(), 2);
    const QVariantList pixel{"pixel", "127.0.0.1"};
    QCOMPARE(connected.at(0), pixel);
    QCOMPARE(connected.at(1), pixel);
    first.reset();
    QVERIFY(log.waitFor("Disconnect user  \"pixel\"  from  \"127.0.0.1\""));
    QTRY_COMPARE(disconnected.count(), 1);
    QCOMPARE(disconnected.at(0), pixel);
    second->send(2);
    QCOMPARE(second->readExactly(4), PhoneClient::header(2, 0));
}

void ConnectionTest::slowCommandDoesNotHoldUpOtherPhones()
{
    PhoneClient blocked;
    PhoneClient other;
    QVERIFY(blocked.connectTo(server->port()));
    QVERIFY(other.connectTo(server->port()));
    // A wrong token pauses that phone's thread for ten seconds.
    blocked.send(10, PhoneClient::u64(1));
    QTest::qWait(200);
    other.send(2);
    QCOMPARE(other.readExactly(4, 5000), PhoneClient::header(2, 0));
    QVERIFY(blocked.isConnected());
}

void ConnectionTest::missingKeyRefusesTheConnection()
{
    auto empty = makeScratchDir();
    MessageLog log;
    PhoneServer unconfigured(empty->path());
    PhoneClient phone;
    QVERIFY(!phone.connectTo(unconfigured.port(), 5000));
    QVERIFY(phone.waitForDisconnected(5000));
    QVERIFY(log.waitForFragment("/server-key.pem\" - connection refused"));
    certFolder = testCertDir();
}

QTEST_MAIN(ConnectionTest)
#include "tst_connection.moc"

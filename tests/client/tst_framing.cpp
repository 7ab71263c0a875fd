/*
 * Tests the phone protocol's framing over real TLS connections. One PhoneServer is made in
 * initTestCase and shared by every test; each test opens its own PhoneClient, writes frames built
 * with PhoneClient::header(type, size), and checks the replies byte for byte. The identity record
 * computed from the server's device id is the expected body of every type-100 reply. Tests that
 * set a share folder put it back to empty at the end, so later tests see the same server state.
 */
#include "client/MessageChannel.h"
#include "discovery/IdentityRecord.h"
#include "tests/common/MediaFixtures.h"
#include "tests/common/MessageLog.h"
#include "tests/common/PhoneClient.h"
#include "tests/common/PhoneServer.h"
#include "tests/common/TestDirs.h"

#include <QSysInfo>
#include <QtTest>

using Frame = PhoneClient::Frame;

// Framing and the commands that need no login, through a real TLS connection.
class FramingTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void pieces_data();
    void pieces();
    void pipelinedRequestsAnsweredInOrder();
    void aliveWithPayloadAnnouncesNothing();
    void identityIgnoresTheDeviceName();
    void replyHeaderCarriesBigEndianSize();
    void oversizedFrameClosesOnlyThatConnection();
    void fullStatusRequestIsAnswered();

private:
    std::unique_ptr<PhoneServer> server;
    QByteArray identity;
};

void FramingTest::initTestCase()
{
    server = std::make_unique<PhoneServer>();
    identity = IdentityRecord::current(server->shared().settings.config().deviceId);
}

// Each row is a request stream cut into the pieces the phone writes, with a pause
// between them, and the replies it must get (all of them, and nothing before the
// last piece).
void FramingTest::pieces_data()
{
    QTest::addColumn<QList<QByteArray>>("writes");
    QTest::addColumn<QList<QByteArray>>("replies");

    const QByteArray alive = PhoneClient::header(2, 0);
    const QByteArray id20 = PhoneClient::header(100, 20) + QByteArray(20, 'n');
    // Type 100 is answered with a 128-byte identity body, whatever the request's payload.
    const QByteArray idReply = PhoneClient::header(100, 128) + identity;

    QTest::newRow("header split 2+2")
        << QList<QByteArray>{alive.left(2), alive.mid(2)} << QList<QByteArray>{alive};
    // The cut falls after the 4-byte header and 12 of the 20 payload bytes, so the server must
    // wait for the last 8 bytes before answering.
    QTest::newRow("payload in two pieces")
        << QList<QByteArray>{id20.left(4 + 12), id20.mid(4 + 12)} << QList<QByteArray>{idReply};
    QTest::newRow("two messages in one record")
        << QList<QByteArray>{alive + id20} << QList<QByteArray>{alive, idReply};
    // A header is one type byte and a three-byte big-endian size, so 00 01 00 announces 256 bytes;
    // all of them must be skipped for the following alive request to be read correctly.
    QTest::newRow("type 14 with 256 bytes dropped")
        << QList<QByteArray>{QByteArray("\x0e\x00\x01\x00", 4) + QByteArray(256, 'x') + alive}
        << QList<QByteArray>{alive};
    QTest::newRow("types 8 and 200 dropped")
        << QList<QByteArray>{PhoneClient::header(8, 3) + "abc", PhoneClient::header(200, 0), alive}
        << QList<QByteArray>{alive};
}

void FramingTest::pieces()
{
    QFETCH(QList<QByteArray>, writes);
    QFETCH(QList<QByteArray>, replies);
    PhoneClient phone;
    QVERIFY(phone.connectTo(server->port()));
    for (int i = 0; i < writes.size(); ++i) {
        phone.sendRaw(writes.at(i));
        // Silence between pieces shows no reply is sent until the request is whole.
        if (i + 1 < writes.size())
            QVERIFY(phone.staysSilent(300));
    }
    for (const QByteArray &reply : replies)
        QCOMPARE(phone.readExactly(reply.size()), reply);
    // Nothing may follow the expected replies, which shows dropped types get no answer.
    QVERIFY(phone.staysSilent(200));
}

void FramingTest::pipelinedRequestsAnsweredInOrder()
{
    PhoneClient phone;
    QVERIFY(phone.connectTo(server->port()));
    // Three requests in one write; their replies must come back in the order the requests were
    // sent.
    phone.sendRaw(PhoneClient::header(100, 0) + PhoneClient::header(2, 0) +
                  PhoneClient::header(6, 4) + "/nop");
    QCOMPARE(phone.readFrame()->type, quint8(100));
    QCOMPARE(phone.readFrame()->type, quint8(2));
    const auto time = phone.readFrame();
    // The type 6 request for "/nop" is answered with type 5 and eight zero bytes.
    QCOMPARE(time->type, quint8(5));
    QCOMPARE(time->payload, QByteArray(8, '\0'));
}

void FramingTest::aliveWithPayloadAnnouncesNothing()
{
    PhoneClient phone;
    QVERIFY(phone.connectTo(server->port()));
    // The payload of an alive request is not echoed: both requests get the same empty header.
    phone.send(2, "xyz");
    phone.send(2);
    QCOMPARE(phone.readExactly(8), PhoneClient::header(2, 0) + PhoneClient::header(2, 0));
}

void FramingTest::identityIgnoresTheDeviceName()
{
    PhoneClient phone;
    QVERIFY(phone.connectTo(server->port()));
    phone.send(100);
    phone.send(100, QByteArray(40, 'p'));
    const auto first = phone.readFrame();
    const auto second = phone.readFrame();
    QVERIFY(first && second);
    QCOMPARE(first->payload, second->payload);
    const QByteArray name = QSysInfo::prettyProductName().toUtf8().left(112);
    // 4 bytes "TLVR", a length byte with ten digits, and a length byte make 16, so the name is cut
    // to 112 bytes and zero padding fills the rest of the 128.
    const QByteArray expected = QByteArray("TLVR") + char(10) + "1234567890" + char(name.size()) +
                                name + QByteArray(128 - 16 - name.size(), '\0');
    QCOMPARE(first->payload, expected);
}

void FramingTest::replyHeaderCarriesBigEndianSize()
{
    // The folder is "/" plus 299 characters, 300 bytes, so the size field reads 00 01 2c.
    server->shared().share.setFolder("/" + QString(299, 'f'));
    PhoneClient phone;
    QVERIFY(phone.connectTo(server->port()));
    phone.send(9);
    QCOMPARE(phone.readExactly(4), QByteArray("\x09\x00\x01\x2c", 4));
    server->shared().share.setFolder(QString());
}

void FramingTest::oversizedFrameClosesOnlyThatConnection()
{
    MessageLog log;
    PhoneClient bystander;
    PhoneClient flooder;
    QVERIFY(bystander.connectTo(server->port()));
    QVERIFY(flooder.connectTo(server->port()));
    flooder.sendRaw(PhoneClient::header(100, MessageChannel::payloadCapacity + 1));
    QVERIFY(flooder.waitForDisconnected());
    // The log names the size the header announced, one more than payloadCapacity.
    QVERIFY(log.waitForFragment(" message too large  1048573  from "));
    bystander.send(2);
    QCOMPARE(bystander.readExactly(4), PhoneClient::header(2, 0));
}

// The largest status request: 65,535 entries, one absolute name and then bare names,
// about 1.6 MB, more than the message buffer holds. It is answered entry for entry,
// and the connection goes on as before.
void FramingTest::fullStatusRequestIsAnswered()
{
    auto dir = makeScratchDir();
    QVERIFY(makeTree(dir->path(), {"first.png@1", "last.png@1"}));
    server->shared().share.setFolder(dir->path());
    // Times are sent in milliseconds.
    const quint64 fileTime = (fixtureBaseSeconds + 1) * 1000;
    auto entry = [](quint64 time, const QByteArray &name) {
        return PhoneClient::u64(time) + PhoneClient::u16(quint16(name.size())) + name;
    };
    QByteArray entries = entry(fileTime, dir->filePath("first.png").toUtf8());
    // Indices 1 to 65,533 give that many bare names; with the first and last entries the count is
    // 65,535.
    for (int i = 1; i < 0xFFFF - 1; ++i)
        entries += entry(fileTime, QString("gone%1.png").arg(i, 5, 10, QChar('0')).toUtf8());
    entries += entry(fileTime, "last.png");
    PhoneClient phone;
    QVERIFY(phone.connectTo(server->port()));
    QVERIFY(phone.login());
    const QByteArray request = phone.withToken(PhoneClient::u16(0xFFFF) + entries);
    // The request is larger than payloadCapacity, the limit that closed the connection in
    // oversizedFrameClosesOnlyThatConnection, yet it must still be answered.
    QVERIFY(request.size() > MessageChannel::payloadCapacity);
    phone.send(5, request);

    // A longer timeout, since about 1.6 MB must be read and each entry checked.
    const auto reply = phone.readFrame(60000);
    QVERIFY(reply);
    QCOMPARE(reply->type, quint8(5));
    // The two files that exist answer 1; the 65,533 missing names answer 3.
    const QByteArray statuses = char(1) + QByteArray(0xFFFF - 2, char(3)) + char(1);
    QVERIFY(reply->payload == PhoneClient::u16(0xFFFF) + statuses);
    phone.send(2);
    QCOMPARE(phone.readExactly(4), PhoneClient::header(2, 0));
    server->shared().share.setFolder(QString());
}

QTEST_MAIN(FramingTest)
#include "tst_framing.moc"

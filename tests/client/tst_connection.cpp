#include "client/ClientDataHandler.h"
#include "client/PeerAddress.h"
#include "tests/common/MessageLog.h"
#include "tests/common/PhoneClient.h"
#include "tests/common/PhoneServer.h"
#include "tests/common/TestDirs.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSslCipher>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QtTest>

using namespace std::chrono_literals;

// Connection threads: the life cycle of a phone's connection, its TLS profile, and
// what the window and the log learn about it.
class ConnectionTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void peerAddressText_data();
    void peerAddressText();
    void silentPhoneLeavesEmptyDisconnectLine();
    void loginAndDisconnectReachTheListener();
    void disconnectDestroysTheConnection();
    void slowCommandDoesNotHoldUpOtherPhones();
    void phoneThatDoesNotReadStopsBeingRead();
    void handshakeDeadline();
    void firstRequestDeadline_data();
    void firstRequestDeadline();
    void quitStopsEveryConnection();
    void missingKeyRefusesTheConnection();
    void busyPortIsReported();
    void tlsProfile_data();
    void tlsProfile();

private:
    std::unique_ptr<PhoneServer> server;
};

namespace {

int countOf(const MessageLog &log, const QString &fragment)
{
    return log.texts().filter(fragment).size();
}

bool waitForCount(const MessageLog &log, const QString &fragment, int count)
{
    return QTest::qWaitFor([&] { return countOf(log, fragment) >= count; }, 10000);
}

// The listener accepts on this thread, so connecting must keep its events going.
bool encrypt(QSslSocket &socket, quint16 port)
{
    socket.setPeerVerifyMode(QSslSocket::VerifyNone);
    socket.connectToHostEncrypted("127.0.0.1", port);
    return QTest::qWaitFor(
               [&] {
                   return socket.isEncrypted() ||
                          socket.state() == QAbstractSocket::UnconnectedState;
               },
               10000) &&
           socket.isEncrypted();
}

} // namespace

void ConnectionTest::initTestCase()
{
    server = std::make_unique<PhoneServer>();
}

// Every test starts with no connection left from the one before.
void ConnectionTest::cleanup()
{
    QTRY_COMPARE(server->listener().openConnections(), 0);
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
    QSignalSpy disconnected(&server->listener(), &ServerConnection::sigDisConnected);
    {
        PhoneClient phone;
        QVERIFY(phone.connectTo(server->port()));
    }
    QVERIFY(log.waitFor("Disconnect user  \"\"  from  \"\""));
    QTRY_COMPARE(disconnected.count(), 1);
    QCOMPARE(disconnected.at(0), QVariantList({QString(), QString()}));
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

// Everything made for a connection goes with it; the same phone then starts afresh.
void ConnectionTest::disconnectDestroysTheConnection()
{
    MessageLog log;
    auto phone = std::make_unique<PhoneClient>();
    QVERIFY(phone->connectTo(server->port()));
    QVERIFY(phone->login());
    const QByteArray oldToken = phone->withToken();
    QCOMPARE(server->listener().openConnections(), 1);
    phone.reset();
    QTRY_COMPARE(server->listener().openConnections(), 0);
    QCOMPARE(countOf(log, "ClientDataHandler::~ClientDataHandler"), 1);
    QCOMPARE(countOf(log, "ClientConnection::~ClientConnection"), 1);

    PhoneClient again;
    QVERIFY(again.connectTo(server->port()));
    again.send(10, oldToken);
    QVERIFY(again.waitForDisconnected());
    QVERIFY(!again.readFrame(100));
}

void ConnectionTest::slowCommandDoesNotHoldUpOtherPhones()
{
    ConnectionTimings slow;
    slow.rejectPause = 60s;
    PhoneServer patient(phoneTestConfig(), slow);
    PhoneClient blocked;
    PhoneClient other;
    QVERIFY(blocked.connectTo(patient.port()));
    QVERIFY(other.connectTo(patient.port()));
    // A wrong token holds that phone's thread.
    MessageLog log;
    blocked.send(10, PhoneClient::u64(1));
    QVERIFY(log.waitForFragment(" PC_GET_PATH_LIST_START reject client ip "));
    other.send(2);
    QCOMPARE(other.readExactly(4), PhoneClient::header(2, 0));
    QVERIFY(blocked.isConnected());
}

// A phone that sends a burst of picture requests and reads nothing holds up only
// itself: its connection stops taking requests while replies wait to be sent, other
// phones are served, and once it reads, every reply arrives whole.
void ConnectionTest::phoneThatDoesNotReadStopsBeingRead()
{
    constexpr int requests = 100;
    auto dir = makeScratchDir();
    QByteArray picture(1024 * 1024, '\0');
    QRandomGenerator(7).fillRange(reinterpret_cast<quint32 *>(picture.data()), picture.size() / 4);
    const QString path = dir->filePath("big.jpg");
    QVERIFY(writeFile(path, picture));
    server->shared().share.setFolder(dir->path());

    QSslSocket hog;
    QVERIFY(encrypt(hog, server->port()));
    hog.setReadBufferSize(64 * 1024);
    hog.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 64 * 1024);
    hog.write(PhoneClient::header(20, 0));
    QByteArray token;
    while (token.size() < 12 && hog.waitForReadyRead(10000))
        token += hog.read(12 - token.size());
    QCOMPARE(token.size(), 12);

    MessageLog log;
    const QByteArray request =
        PhoneClient::header(4, 8 + path.toUtf8().size()) + token.mid(4) + path.toUtf8();
    hog.write(request.repeated(requests));
    QVERIFY(hog.waitForBytesWritten(10000));
    QVERIFY(waitForCount(log, "PC_GET_PATH_ONE done", 1));

    PhoneClient other;
    QVERIFY(other.connectTo(server->port()));
    for (int i = 0; i < 20; ++i) {
        other.send(2);
        QCOMPARE(other.readExactly(4), PhoneClient::header(2, 0));
    }
    // Wait until the server has written all the socket takes.
    int sent = 0;
    while (sent != countOf(log, "PC_GET_PATH_ONE done")) {
        sent = countOf(log, "PC_GET_PATH_ONE done");
        QTest::qWait(300);
    }
    QVERIFY2(sent < requests / 3, qPrintable(QString::number(sent)));

    hog.setReadBufferSize(0);
    const QByteArray reply = PhoneClient::header(4, 10 + path.toUtf8().size() + picture.size());
    const qint64 replySize = reply.size() + 10 + path.toUtf8().size() + picture.size();
    QByteArray received;
    while (received.size() < requests * replySize && hog.waitForReadyRead(10000))
        received += hog.readAll();
    QCOMPARE(received.size(), requests * replySize);
    for (int i = 0; i < requests; ++i) {
        QVERIFY(received.mid(i * replySize, reply.size()) == reply);
        QVERIFY(received.mid((i + 1) * replySize - picture.size(), picture.size()) == picture);
    }
    server->shared().share.setFolder(QString());
}

// A peer that never completes the TLS handshake is closed at the deadline; a phone
// that did complete it is not held to it.
void ConnectionTest::handshakeDeadline()
{
    ConnectionTimings quick = PhoneServer::quickTimings();
    quick.handshakeDeadline = 1500ms;
    PhoneServer strict(phoneTestConfig(), quick);
    MessageLog log;
    PhoneClient idle;
    QVERIFY(idle.connectTo(strict.port()));
    QTcpSocket mute;
    mute.connectToHost("127.0.0.1", strict.port());
    QVERIFY(mute.waitForConnected(5000));

    QTRY_COMPARE_WITH_TIMEOUT(mute.state(), QAbstractSocket::UnconnectedState, 10000);
    QCOMPARE(countOf(log, "no TLS handshake within  1500  ms, closing  \"127.0.0.1\""), 1);
    // The phone that completed its handshake has outlived its own deadline.
    idle.send(2);
    QCOMPARE(idle.readExactly(4), PhoneClient::header(2, 0));
}

// A phone speaks first: a peer that has sent no whole request by the deadline after its
// handshake is closed. One that has is served, and may then stay idle for good. Rows:
// what the peer sends (and whether it logs in first), and whether it is closed.
void ConnectionTest::firstRequestDeadline_data()
{
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<bool>("logsIn");
    QTest::addColumn<bool>("closed");
    QTest::newRow("nothing") << QByteArray() << false << true;
    QTest::newRow("half a header") << QByteArray("\x02\x00", 2) << false << true;
    QTest::newRow("a header without all its payload")
        << PhoneClient::header(100, 8) + "abc" << false << true;
    QTest::newRow("a whole request") << PhoneClient::header(2, 0) << false << false;
    QTest::newRow("a login, then nothing") << QByteArray() << true << false;
}

void ConnectionTest::firstRequestDeadline()
{
    QFETCH(QByteArray, sent);
    QFETCH(bool, logsIn);
    QFETCH(bool, closed);
    ConnectionTimings quick = PhoneServer::quickTimings();
    quick.firstRequestDeadline = 1500ms;
    PhoneServer strict(phoneTestConfig(), quick);
    MessageLog log;
    PhoneClient peer;
    QVERIFY(peer.connectTo(strict.port()));
    if (logsIn)
        QVERIFY(peer.login());
    peer.sendRaw(sent);
    // A silent peer that came later: once it is closed, the first one's deadline has
    // passed too.
    PhoneClient later;
    QVERIFY(later.connectTo(strict.port()));
    QVERIFY(later.waitForDisconnected());

    const QString closing =
        "no request within  1500  ms of the TLS handshake, closing  \"127.0.0.1\"";
    if (closed) {
        QVERIFY(peer.waitForDisconnected());
        QTRY_COMPARE(log.texts(QtInfoMsg).filter(closing).size(), 2);
        return;
    }
    QCOMPARE(log.texts(QtInfoMsg).filter(closing).size(), 1);
    // PC_CHECK_ALIVE is answered with its own header.
    peer.send(2);
    QCOMPARE(peer.readExactly(sent.size() + 4), sent + PhoneClient::header(2, 0));
}

// Quitting stops connections wherever they wait: in a read, in a handshake, in the
// pause of a refused token.
void ConnectionTest::quitStopsEveryConnection()
{
    ConnectionTimings patient;
    patient.rejectPause = 60s;
    auto doomed = std::make_unique<PhoneServer>(phoneTestConfig(), patient);
    MessageLog log;
    PhoneClient idle;
    QVERIFY(idle.connectTo(doomed->port()));
    PhoneClient refused;
    QVERIFY(refused.connectTo(doomed->port()));
    refused.send(4, PhoneClient::u64(3));
    QTcpSocket mute;
    mute.connectToHost("127.0.0.1", doomed->port());
    QVERIFY(mute.waitForConnected(5000));
    QVERIFY(log.waitForFragment(" PC_GET_PATH_ONE reject client ip "));
    QTRY_COMPARE(countOf(log, "ClientConnection::ClientConnection"), 3);

    QElapsedTimer timer;
    timer.start();
    doomed.reset();
    QVERIFY(timer.elapsed() < std::chrono::milliseconds(ServerConnection::stopBudget).count());
    QCOMPARE(countOf(log, "ClientConnection::~ClientConnection"), 3);
    QCOMPARE(countOf(log, "ClientDataHandler::~ClientDataHandler"), 3);
    QVERIFY(idle.waitForDisconnected(5000));
}

void ConnectionTest::missingKeyRefusesTheConnection()
{
    auto empty = makeScratchDir();
    MessageLog log;
    ConfigContents contents = phoneTestConfig();
    contents.server.certFolder = empty->path();
    PhoneServer unconfigured(contents);
    PhoneClient phone;
    QVERIFY(!phone.connectTo(unconfigured.port(), 5000));
    QVERIFY(phone.waitForDisconnected(5000));
    QVERIFY(log.waitForFragment("/server-key.pem\" - connection refused"));
}

void ConnectionTest::busyPortIsReported()
{
    QTcpServer other;
    QVERIFY(other.listen(QHostAddress::Any, 0));
    MessageLog log;
    PhoneServiceSet shared;
    ServerConnection listener(shared.services(), other.serverPort(), testCertDir());
    QSignalSpy failed(&listener, &ServerConnection::sigListenFailed);
    QVERIFY(!listener.startListening());
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.at(0).at(0).toString(), QString("Address already in use"));
    QCOMPARE(log.warnings(), QStringList(QString("Phones cannot connect: cannot listen on media "
                                                 "port %1: Address already in use")
                                             .arg(other.serverPort())));
}

// What a phone may negotiate: TLS 1.3, or TLS 1.2 with ECDHE and an AEAD cipher. Rows:
// the version and cipher the phone offers (all it has when empty), and the cipher it
// gets (refused when empty).
void ConnectionTest::tlsProfile_data()
{
    QTest::addColumn<int>("protocol");
    QTest::addColumn<QString>("offered");
    QTest::addColumn<QString>("negotiated");
    const int tls12 = QSsl::TlsV1_2;
    QTest::newRow("1.3 prefers AES-128-GCM")
        << int(QSsl::TlsV1_3) << QString() << "TLS_AES_128_GCM_SHA256";
    QTest::newRow("1.2 prefers AES-128-GCM") << tls12 << QString() << "ECDHE-RSA-AES128-GCM-SHA256";
    for (const char *cipher : {"ECDHE-RSA-AES256-GCM-SHA384", "ECDHE-RSA-CHACHA20-POLY1305"})
        QTest::newRow(cipher) << tls12 << cipher << cipher;
    for (const char *cipher : {"ECDHE-RSA-AES128-SHA256", "ECDHE-RSA-AES256-SHA",
                               "AES128-GCM-SHA256", "DHE-RSA-AES128-GCM-SHA256"})
        QTest::newRow(cipher) << tls12 << cipher << QString();
}

void ConnectionTest::tlsProfile()
{
    QFETCH(int, protocol);
    QFETCH(QString, offered);
    QFETCH(QString, negotiated);
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setProtocol(QSsl::SslProtocol(protocol));
    if (!offered.isEmpty()) {
        const QSslCipher cipher(offered);
        QVERIFY2(!cipher.isNull(), "the test's TLS library lacks this cipher");
        configuration.setCiphers({cipher});
    }
    QSslSocket phone;
    phone.setSslConfiguration(configuration);
    QCOMPARE(encrypt(phone, server->port()), !negotiated.isEmpty());
    QCOMPARE(phone.sessionCipher().name(), negotiated);
}

QTEST_MAIN(ConnectionTest)
#include "tst_connection.moc"

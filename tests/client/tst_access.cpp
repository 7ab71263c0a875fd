/*
 * Exercises login, white-list and token rules against a PhoneServer over real TLS connections.
 * PhoneClient sends framed messages by type number, and MessageLog waits for the server's log
 * lines. initTestCase makes one server that every test shares, and init clears its white list
 * first, so a test that needs accounts must set them itself. The ten-second pause before a refused
 * token's connection closes is checked only by the last test, on a server of its own.
 */
#include "client/AccessControl.h"
#include "tests/common/MessageLog.h"
#include "tests/common/PhoneClient.h"
#include "tests/common/PhoneServer.h"

#include <QElapsedTimer>
#include <QtTest>

// Registers Account with the meta-type system so that QVector<Account> can be a data column.
Q_DECLARE_METATYPE(Account)

// White list, tokens and the rejections, through real TLS connections.
class AccessTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init() { server->shared().whiteList.setAccounts({}); }
    void whiteList_data();
    void whiteList();
    void emptyWhiteListAdmitsUnknownDevice();
    void rejectedTokenRequestIsAnsweredThenClosed();
    void credentialsAreCutAtThePayloadEnd();
    void credentialCommandRejectedWithoutPause();
    void tokensAreFreshPerLoginAndConnection();
    void loginLeavesNoSecretInTheLog();
    void tokenRejection_data();
    void tokenRejection();
    void accessRules_data();
    void accessRules();
    void refusedTokenWaitsTenSeconds();

private:
    // Built once and shared by every test; init resets only its white list.
    std::unique_ptr<PhoneServer> server;
};

void AccessTest::initTestCase()
{
    server = std::make_unique<PhoneServer>();
}

void AccessTest::whiteList_data()
{
    QTest::addColumn<QVector<Account>>("list");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("digest");
    QTest::addColumn<bool>("accepted");

    // A digest is the MD5 hex of the password. Only the lowercase form is accepted, and user names
    // must match case for case.
    const QString digest = AccessControl::md5Hex("pw");
    const QVector<Account> pair{{"ann", "pw"}};
    QTest::newRow("empty list admits anyone") << QVector<Account>() << "x"
                                              << "y" << true;
    QTest::newRow("user and lowercase digest") << pair << "ann" << digest << true;
    QTest::newRow("uppercase digest") << pair << "ann" << digest.toUpper() << false;
    QTest::newRow("password instead of digest") << pair << "ann"
                                                << "pw" << false;
    QTest::newRow("user differs in case") << pair << "Ann" << digest << false;
    const QVector<Account> two{{"ann", "pw"}, {"bob", "b"}};
    QTest::newRow("second account") << two << "bob" << AccessControl::md5Hex("b") << true;
    QTest::newRow("another account's password")
        << two << "bob" << AccessControl::md5Hex("pw") << false;
    const QVector<Account> kid{{"kid", ""}};
    // An account with no password accepts only an empty digest, never the digest of some string.
    QTest::newRow("empty password matches empty digest") << kid << "kid"
                                                         << "" << true;
    QTest::newRow("empty password refuses a digest")
        << kid << "kid" << AccessControl::md5Hex("x") << false;
}

void AccessTest::whiteList()
{
    QFETCH(QVector<Account>, list);
    QFETCH(QString, user);
    QFETCH(QString, digest);
    QFETCH(bool, accepted);
    QCOMPARE(AccessControl::checkWhiteList(WhiteList(list), user, digest), accepted);
}

void AccessTest::emptyWhiteListAdmitsUnknownDevice()
{
    MessageLog log;
    QSignalSpy refused(&server->listener(), &ServerConnection::sigLoginRefused);
    PhoneClient phone;
    // With an empty white list the login succeeds, and the log names the user Unknown Device.
    QVERIFY(phone.connectTo(server->port()));
    QVERIFY(phone.login());
    QVERIFY(log.waitFor("Allow user  \"Unknown Device\"  from  \"127.0.0.1\""));
    QCOMPARE(refused.count(), 0);
    // The token is carried in eight bytes, yet its value must still fit in 32 bits.
    QVERIFY(phone.token() <= 0xffffffffull);
    QVERIFY(phone.isConnected());
}

void AccessTest::rejectedTokenRequestIsAnsweredThenClosed()
{
    server->shared().whiteList.setAccounts({{"ann", "pw"}});
    MessageLog log;
    QSignalSpy refused(&server->listener(), &ServerConnection::sigLoginRefused);
    PhoneClient phone;
    QVERIFY(phone.connectTo(server->port()));
    // Twenty extra bytes after the credentials do not change the refusal.
    phone.send(20, PhoneClient::credentials("mallory", "pw") + QByteArray(20, 'z'));
    const auto reply = phone.readFrame();
    QVERIFY(reply);
    QCOMPARE(reply->type, quint8(20));
    // A refused token request still gets a type-20 reply, with eight zero bytes in place of a
    // token, before the server closes.
    QCOMPARE(reply->payload, QByteArray(8, '\0'));
    QVERIFY(phone.waitForDisconnected(5000));
    QVERIFY(log.waitFor("Reject user  \"mallory\"  from  \"127.0.0.1\""));
    QVERIFY(log.waitFor("Disconnect user  \"mallory\"  from  \"127.0.0.1\""));
    QCOMPARE(refused.count(), 1);
    // The signal carries the user name first and the peer address second.
    QCOMPARE(refused.first(), (QList<QVariant>{"mallory", "127.0.0.1"}));
}

void AccessTest::credentialsAreCutAtThePayloadEnd()
{
    server->shared().whiteList.setAccounts({{"ab", ""}});
    PhoneClient phone;
    QVERIFY(phone.connectTo(server->port()));
    // An earlier, longer message leaves bytes in the server's buffer; the short login
    // that claims 10 name bytes must not pick them up.
    phone.send(100, "abXXXXXXXXXXXXXXXXXX");
    QVERIFY(phone.readFrame());
    MessageLog log;
    // The first byte, 0x0a, claims a ten-byte name, yet only "ab" follows. The server must stop at
    // the payload end and read the name as ab, whose empty password matches the white list.
    phone.send(20, QByteArray("\x0a"
                              "ab",
                              3));
    const auto reply = phone.readFrame();
    QVERIFY(reply && reply->type == 20);
    QVERIFY(log.waitFor("Allow user  \"ab\"  from  \"127.0.0.1\""));
    // A type-2 message then gets a type-2 reply with an empty payload, which shows the connection
    // is still usable after the login.
    phone.send(2);
    QCOMPARE(phone.readExactly(4), PhoneClient::header(2, 0));
}

void AccessTest::credentialCommandRejectedWithoutPause()
{
    server->shared().whiteList.setAccounts({{"ann", "pw"}});
    MessageLog log;
    QSignalSpy refused(&server->listener(), &ServerConnection::sigLoginRefused);
    PhoneClient phone;
    QVERIFY(phone.connectTo(server->port()));
    // A credential-checked type such as 3 answers wrong credentials with eight zero bytes and then
    // closes.
    phone.send(3, PhoneClient::credentials("ann", "wrong"));
    const auto reply = phone.readFrame(5000);
    QVERIFY(reply);
    QCOMPARE(reply->type, quint8(3));
    QCOMPARE(reply->payload, QByteArray(8, '\0'));
    QVERIFY(phone.waitForDisconnected(5000));

    PhoneClient other;
    QVERIFY(other.connectTo(server->port()));
    // Type 9 with the same wrong credentials closes the connection without any reply.
    other.send(9, PhoneClient::credentials("ann", "wrong"));
    QVERIFY(other.waitForDisconnected(5000));
    QVERIFY(!other.readFrame(100));
    QVERIFY(log.waitForFragment(" PC_GET_CURRENT_PATH reject client  \"ann\" , ip  "
                                "\"127.0.0.1\""));
    // The second signal can arrive after the disconnect is seen, so QTRY_COMPARE waits for it.
    QTRY_COMPARE(refused.count(), 2);
    for (const QList<QVariant> &arguments : refused)
        QCOMPARE(arguments, (QList<QVariant>{"ann", "127.0.0.1"}));
}

void AccessTest::tokensAreFreshPerLoginAndConnection()
{
    PhoneClient phone;
    QVERIFY(phone.connectTo(server->port()));
    QVERIFY(phone.login());
    const QByteArray first = phone.withToken();
    QVERIFY(phone.login());
    // Each login issues a new token, so the two payloads must differ.
    const QByteArray second = phone.withToken();
    QVERIFY(first != second);
    phone.send(10, second);
    // Type 10 with the current token is served and answered with a single zero byte.
    QCOMPARE(phone.readFrame()->payload, QByteArray(1, '\0'));

    PhoneClient again;
    QVERIFY(again.connectTo(server->port()));
    // The same token on a new connection is refused, because a token is bound to the connection
    // that received it.
    again.send(10, second);
    QVERIFY(again.waitForDisconnected());
    QVERIFY(!again.readFrame(100));
}

void AccessTest::loginLeavesNoSecretInTheLog()
{
    server->shared().whiteList.setAccounts({{"ann", "pw"}});
    MessageLog log;
    PhoneClient phone;
    QVERIFY(phone.connectTo(server->port()));
    QVERIFY(phone.login("ann", "pw"));
    QVERIFY(log.waitFor("Allow user  \"ann\"  from  \"127.0.0.1\""));
    const QString everything = log.texts().join('\n');
    QVERIFY(everything.contains("create new token"));
    QVERIFY(!everything.contains(QString::number(phone.token())));
    QVERIFY(!everything.contains(AccessControl::md5Hex("pw")));
}

void AccessTest::tokenRejection_data()
{
    QTest::addColumn<bool>("loggedIn");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QString>("warning");
    // Token 0 before any login is refused, and the warning includes the token value. The
    // three-byte payload cannot hold the eight-byte token, so its warning has no token part.
    QTest::newRow("before any token") << false << PhoneClient::u64(0) + "q"
                                      << " PC_SEARCH_DOC reject client ip  \"127.0.0.1\"  token  0";
    QTest::newRow("too short for a token")
        << true << QByteArray("abc") << " PC_GET_PATH_ONE reject client ip  \"127.0.0.1\"";
}

void AccessTest::tokenRejection()
{
    QFETCH(bool, loggedIn);
    QFETCH(QByteArray, payload);
    QFETCH(QString, warning);
    MessageLog log;
    PhoneClient phone;
    QVERIFY(phone.connectTo(server->port()));
    if (loggedIn)
        QVERIFY(phone.login());
    // Payloads longer than eight bytes go out as type 30 and shorter ones as type 4, which matches
    // each row's expected command name.
    phone.send(payload.size() > 8 ? 30 : 4, payload);
    QVERIFY(phone.waitForDisconnected());
    QVERIFY(!phone.readFrame(100));
    QVERIFY(log.waitForFragment(warning));
}

// Each type's access rule as a phone meets it without logging in: served, refused for
// its credentials (with or without a reply of its own), or refused for its token.
void AccessTest::accessRules_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("replyType");
    QTest::addColumn<QString>("refusal");
    const QString credentials = "reject client  \"mallory\" , ip  \"127.0.0.1\"";
    const QString token = "reject client ip  \"127.0.0.1\"  token  ";
    // A replyType of -1 means no reply is expected, and an empty refusal means the type is served
    // without a login.
    QTest::newRow("PC_CHECK_ALIVE") << 2 << 2 << QString();
    QTest::newRow("PC_GET_ID") << 100 << 100 << QString();
    // Type 6 is answered with a type-5 frame.
    QTest::newRow("PC_GET_IMAGE_LAST_MD_TIME") << 6 << 5 << QString();
    QTest::newRow("PC_GET_TOKEN") << 20 << 20 << "Reject user  \"mallory\"  from  \"127.0.0.1\"";
    QTest::newRow("PC_GET_PATH_LIST") << 3 << 3 << " PC_GET_PATH_LIST " + credentials;
    QTest::newRow("PC_GET_CURRENT_PATH") << 9 << -1 << " PC_GET_CURRENT_PATH " + credentials;
    QTest::newRow("PC_GET_PATH_ONE") << 4 << -1 << " PC_GET_PATH_ONE " + token;
    QTest::newRow("PC_UDATE_IMAGE_STATUS") << 5 << -1 << " PC_UDATE_IMAGE_STATUS " + token;
    QTest::newRow("PC_GET_THUMBNAIL_IMAGE") << 7 << -1 << " PC_GET_THUMBNAIL_IMAGE " + token;
    QTest::newRow("PC_GET_PATH_LIST_START") << 10 << -1 << " PC_GET_PATH_LIST_START " + token;
    QTest::newRow("PC_SEARCH_DOC") << 30 << -1 << " PC_SEARCH_DOC " + token;
}

void AccessTest::accessRules()
{
    QFETCH(int, type);
    QFETCH(int, replyType);
    QFETCH(QString, refusal);
    server->shared().whiteList.setAccounts({{"ann", "pw"}});
    MessageLog log;
    PhoneClient phone;
    QVERIFY(phone.connectTo(server->port()));
    // A stranger's credentials; their first bytes read as a token that was never issued.
    phone.send(quint8(type), PhoneClient::credentials("mallory", "pw"));
    // Rows that expect no reply wait only 300 ms, which keeps them quick; rows with a reply allow
    // up to ten seconds.
    const auto reply = phone.readFrame(replyType < 0 ? 300 : 10000);
    QCOMPARE(reply ? int(reply->type) : -1, replyType);
    if (refusal.isEmpty()) {
        // A served type must keep the connection open and send nothing further.
        QVERIFY(phone.staysSilent(100) && phone.isConnected());
        return;
    }
    QVERIFY(phone.waitForDisconnected());
    QVERIFY(log.waitForFragment(refusal));
}

// The one test that waits out the program's real pause before a refused token's
// connection is closed.
void AccessTest::refusedTokenWaitsTenSeconds()
{
    // A server of its own with default ConnectionTimings, so only this test waits out the real
    // pause.
    PhoneServer real(phoneTestConfig(), ConnectionTimings{});
    PhoneClient phone;
    QVERIFY(phone.connectTo(real.port()));
    QElapsedTimer timer;
    timer.start();
    // Type 7 carrying token 42, which was never issued, followed by a path.
    phone.send(7, PhoneClient::u64(42) + "/x.png");
    QVERIFY(phone.staysSilent(9000));
    QVERIFY(phone.isConnected());
    QVERIFY(phone.waitForDisconnected());
    // The 9990 ms bound leaves 10 ms of slack for the clock against the ten-second pause.
    QVERIFY(timer.elapsed() >= 9990);
    QVERIFY(!phone.readFrame(100));
}

QTEST_MAIN(AccessTest)
#include "tst_access.moc"

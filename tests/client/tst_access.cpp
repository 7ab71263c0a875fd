#include "app/Settings.h"
#include "client/AccessControl.h"
#include "tests/common/MessageLog.h"
#include "tests/common/PhoneClient.h"
#include "tests/common/PhoneServer.h"

#include <QElapsedTimer>
#include <QtTest>

Q_DECLARE_METATYPE(Account)

// White list, tokens and the rejections, through real TLS connections.
class AccessTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init() { ::whiteList.setAccounts({}); }
    void whiteList_data();
    void whiteList();
    void emptyWhiteListAdmitsUnknownDevice();
    void rejectedTokenRequestIsAnsweredThenClosed();
    void credentialsAreCutAtThePayloadEnd();
    void credentialCommandRejectedWithoutPause();
    void tokensAreFreshPerLoginAndConnection();
    void tokenRejection_data();
    void tokenRejection();

private:
    std::unique_ptr<PhoneServer> server;
};

void AccessTest::initTestCase()
{
    resetSettings();
    server = std::make_unique<PhoneServer>();
}

void AccessTest::whiteList_data()
{
    QTest::addColumn<QVector<Account>>("list");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("digest");
    QTest::addColumn<bool>("accepted");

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
    ::whiteList.setAccounts(list);
    QCOMPARE(AccessControl::checkWhiteList(user, digest), accepted);
}

void AccessTest::emptyWhiteListAdmitsUnknownDevice()
{
    MessageLog log;
    QSignalSpy refused(&server->listener(), &ServerConnection::sigLoginRefused);
    PhoneClient phone;
    QVERIFY(phone.connectTo(server->port()));
    QVERIFY(phone.login());
    QVERIFY(log.waitFor("Allow user  \"Unknown Device\"  from  \"127.0.0.1\""));
    QCOMPARE(refused.count(), 0);
    QVERIFY(phone.token() <= 0xffffffffull);
    QVERIFY(phone.isConnected());
}

void AccessTest::rejectedTokenRequestIsAnsweredThenClosed()
{
    ::whiteList.setAccounts({{"ann", "pw"}});
    MessageLog log;
    QSignalSpy refused(&server->listener(), &ServerConnection::sigLoginRefused);
    PhoneClient phone;
    QVERIFY(phone.connectTo(server->port()));
    phone.send(20, PhoneClient::credentials("mallory", "pw") + QByteArray(20, 'z'));
    const auto reply = phone.readFrame();
    QVERIFY(reply);
    QCOMPARE(reply->type, quint8(20));
    QCOMPARE(reply->payload, QByteArray(8, '\0'));
    QVERIFY(phone.waitForDisconnected(5000));
    QVERIFY(log.waitFor("Reject user  \"mallory\"  from  \"127.0.0.1\""));
    QVERIFY(log.waitFor("Disconnect user  \"mallory\"  from  \"127.0.0.1\""));
    QCOMPARE(refused.count(), 1);
    QCOMPARE(refused.first(), (QList<QVariant>{"mallory", "127.0.0.1"}));
}

void AccessTest::credentialsAreCutAtThePayloadEnd()
{
    ::whiteList.setAccounts({{"ab", ""}});
    PhoneClient phone;
    QVERIFY(phone.connectTo(server->port()));
    // An earlier, longer message leaves bytes in the server's buffer; the short login
    // that claims 10 name bytes must not pick them up.
    phone.send(100, "abXXXXXXXXXXXXXXXXXX");
    QVERIFY(phone.readFrame());
    MessageLog log;
    phone.send(20, QByteArray("\x0a"
                              "ab",
                              3));
    const auto reply = phone.readFrame();
    QVERIFY(reply && reply->type == 20);
    QVERIFY(log.waitFor("Allow user  \"ab\"  from  \"127.0.0.1\""));
    phone.send(2);
    QCOMPARE(phone.readExactly(4), PhoneClient::header(2, 0));
}

void AccessTest::credentialCommandRejectedWithoutPause()
{
    ::whiteList.setAccounts({{"ann", "pw"}});
    MessageLog log;
    QSignalSpy refused(&server->listener(), &ServerConnection::sigLoginRefused);
    PhoneClient phone;
    QVERIFY(phone.connectTo(server->port()));
    phone.send(3, PhoneClient::credentials("ann", "wrong"));
    const auto reply = phone.readFrame(5000);
    QVERIFY(reply);
    QCOMPARE(reply->type, quint8(3));
    QCOMPARE(reply->payload, QByteArray(8, '\0'));
    QVERIFY(phone.waitForDisconnected(5000));

    PhoneClient other;
    QVERIFY(other.connectTo(server->port()));
    other.send(9, PhoneClient::credentials("ann", "wrong"));
    QVERIFY(other.waitForDisconnected(5000));
    QVERIFY(!other.readFrame(100));
    QVERIFY(log.waitForFragment(" PC_GET_CURRENT_PATH reject client  \"ann\" , ip  "
                                "\"127.0.0.1\""));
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
    const QByteArray second = phone.withToken();
    QVERIFY(first != second);
    phone.send(10, second);
    QCOMPARE(phone.readFrame()->payload, QByteArray(1, '\0'));

    PhoneClient again;
    QVERIFY(again.connectTo(server->port()));
    QElapsedTimer timer;
    timer.start();
    again.send(10, second);
    QVERIFY(again.staysSilent(1000));
    QVERIFY(again.waitForDisconnected(30000));
    QVERIFY(timer.elapsed() >= 5000);
}

void AccessTest::tokenRejection_data()
{
    QTest::addColumn<bool>("loggedIn");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QString>("warning");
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
    phone.send(payload.size() > 8 ? 30 : 4, payload);
    QVERIFY(phone.staysSilent(1000));
    QVERIFY(phone.isConnected());
    QVERIFY(phone.waitForDisconnected(30000));
    QVERIFY(!phone.readFrame(100));
    QVERIFY(log.waitForFragment(warning));
}

QTEST_MAIN(AccessTest)
#include "tst_access.moc"

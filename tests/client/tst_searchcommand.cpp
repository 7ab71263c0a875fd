#include "app/Settings.h"
#include "tests/common/MessageLog.h"
#include "tests/common/PhoneClient.h"
#include "tests/common/PhoneServer.h"
#include "tests/common/SearchFakeEngine.h"
#include "tests/common/SearchServerThread.h"

#include <QtTest>

// Document search from a phone: the query reaches the engine unchanged and the
// engine's answer reaches the phone byte for byte.
class SearchCommandTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void withoutEngineAnswersEmptyAtOnce();
    void relaysQueryAndAnswer_data();
    void relaysQueryAndAnswer();

private:
    std::unique_ptr<PhoneServer> server;
    std::unique_ptr<PhoneClient> phone;
};

void SearchCommandTest::initTestCase()
{
    resetSettings();
    server = std::make_unique<PhoneServer>();
    phone = std::make_unique<PhoneClient>();
    QVERIFY(phone->connectTo(server->port()));
    QVERIFY(phone->login());
}

void SearchCommandTest::withoutEngineAnswersEmptyAtOnce()
{
    MessageLog log;
    phone->send(30, phone->withToken("holiday"));
    const auto reply = phone->readFrame(5000);
    QVERIFY(reply);
    QCOMPARE(reply->type, quint8(30));
    QCOMPARE(reply->payload, QByteArray());
    QVERIFY(log.contains("invalid socket  -1"));
}

void SearchCommandTest::relaysQueryAndAnswer_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("answerSize");
    QTest::newRow("5,000-byte answer") << "äpfel \"quoted\"" << 5000;
    QTest::newRow("answer larger than the message buffer") << "big" << 2 * 1024 * 1024 - 3;
    QTest::newRow("empty query, empty answer") << "" << 0;
}

void SearchCommandTest::relaysQueryAndAnswer()
{
    QFETCH(QString, query);
    QFETCH(int, answerSize);
    SearchServerThread listener;
    QVERIFY(listener.start());
    SearchFakeEngine engine;
    QVERIFY(engine.connectTo(listener.port()));
    QVERIFY(SearchServerThread::waitForEngine());

    QByteArray answer(answerSize, '\0');
    for (int i = 0; i < answerSize; ++i)
        answer[i] = char('a' + i % 26);
    engine.script(SearchReply{answer});
    phone->send(30, phone->withToken(query.toUtf8()));
    const auto reply = phone->readFrame(20000);
    QVERIFY(reply);
    QCOMPARE(reply->type, quint8(30));
    QCOMPARE(reply->payload.size(), answer.size());
    QVERIFY(reply->payload == answer);
    QCOMPARE(engine.requests().size(), 1);
    QCOMPARE(engine.requests().first().type, 1);
    QCOMPARE(engine.requests().first().body, query.toUtf8());
    QVERIFY(listener.stop());
}

QTEST_MAIN(SearchCommandTest)
#include "tst_searchcommand.moc"

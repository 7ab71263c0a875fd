/*
 * Integration tests of the search request, message type 30, sent from a PhoneClient to a
 * PhoneServer. initTestCase connects and logs in once for all functions, and init resets the
 * shared folder before each one. cleanup stops and drops the listener and engine, so each function
 * starts without them. search() starts a SearchServerThread on the server's search state and
 * connects a SearchFakeEngine with the listener's key. It scripts the engine's answer before
 * sending the query, then returns the reply payload, or a marker text when a step fails.
 */
#include "tests/common/MessageLog.h"
#include "tests/common/PhoneClient.h"
#include "tests/common/PhoneServer.h"
#include "tests/common/SearchFakeEngine.h"
#include "tests/common/SearchServerThread.h"

#include <QtTest>

// Document search from a phone: the query reaches the engine unchanged and the
// engine's answer reaches the phone byte for byte, less any hit outside the shared folder.
class SearchCommandTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void withoutEngineAnswersEmptyAtOnce();
    void relaysQueryAndAnswer_data();
    void relaysQueryAndAnswer();
    void dropsHitsOutsideTheSharedFolder_data();
    void dropsHitsOutsideTheSharedFolder();

private:
    QByteArray search(const QByteArray &query, const SearchReply &answer);

    std::unique_ptr<PhoneServer> server;
    std::unique_ptr<PhoneClient> phone;
    std::unique_ptr<SearchServerThread> listener;
    std::unique_ptr<SearchFakeEngine> engine;
};

namespace {

// A reply as the engine writes it: hits in the shared folder, padded to `size` bytes.
QByteArray engineAnswer(int size)
{
    // The padding fills what size leaves after head and tail, cycling through a to z, so the
    // answer is exactly size bytes; size must be at least head plus tail.
    const QByteArray head = R"([{"path":"/home/ann/shared/a.txt","content":"a.txt\n)";
    const QByteArray tail = R"("}])";
    QByteArray padding(size - head.size() - tail.size(), '\0');
    for (int i = 0; i < padding.size(); ++i)
        padding[i] = char('a' + i % 26);
    return head + padding + tail;
}

QByteArray hit(const QByteArray &path)
{
    return R"({"path":")" + path + R"(","content":"name\nwords"})";
}

} // namespace

void SearchCommandTest::initTestCase()
{
    server = std::make_unique<PhoneServer>();
    phone = std::make_unique<PhoneClient>();
    QVERIFY(phone->connectTo(server->port()));
    QVERIFY(phone->login());
}

void SearchCommandTest::init()
{
    server->shared().share.setFolder("/home/ann/shared");
}

void SearchCommandTest::cleanup()
{
    if (listener)
        QVERIFY(listener->stop());
    engine.reset();
    listener.reset();
}

QByteArray SearchCommandTest::search(const QByteArray &query, const SearchReply &answer)
{
    listener = std::make_unique<SearchServerThread>(server->shared().search);
    engine = std::make_unique<SearchFakeEngine>();
    // The || chain stops at the first failing step; the marker returned never equals an expected
    // reply, so the comparison fails with a readable value.
    if (!listener->start() || !engine->connectTo(listener->port(), listener->key()) ||
        !listener->waitForEngine())
        return "no engine";
    engine->script(answer);
    phone->send(30, phone->withToken(query));
    const auto reply = phone->readFrame(20000);
    if (!reply || reply->type != 30)
        return "no reply";
    return reply->payload;
}

// No listener runs here, because cleanup dropped any earlier one. The reply comes at once with an
// empty payload, and the log line is checked verbatim, double space included.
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
    QTest::addColumn<QByteArray>("answer");
    QTest::newRow("5,000-byte answer") << "äpfel \"quoted\"" << engineAnswer(5000);
    QTest::newRow("answer larger than the message buffer")
        << "big" << engineAnswer(2 * 1024 * 1024 - 3);
    QTest::newRow("empty query, no hits") << "" << QByteArray("[]");
    QTest::newRow("empty query, empty answer") << "" << QByteArray();
}

void SearchCommandTest::relaysQueryAndAnswer()
{
    QFETCH(QString, query);
    QFETCH(QByteArray, answer);

    const QByteArray reply = search(query.toUtf8(), SearchReply{answer});
    // Comparing sizes first reports a length mismatch as two numbers before the full comparison.
    QCOMPARE(reply.size(), answer.size());
    QVERIFY(reply == answer);
    // The engine must have seen exactly one request, of type 1, carrying the query's UTF-8 bytes
    // unchanged.
    QCOMPARE(engine->requests().size(), 1);
    QCOMPARE(engine->requests().first().type, 1);
    QCOMPARE(engine->requests().first().body, query.toUtf8());
}

void SearchCommandTest::dropsHitsOutsideTheSharedFolder_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QByteArray>("reply");

    const QByteArray inside = hit("/home/ann/shared/in.txt");
    // Once hits are dropped, the reply is written anew as compact JSON with its keys in
    // alphabetical order.
    const QByteArray compactInside =
        R"({"content":"name\nwords","path":"/home/ann/shared/in.txt"})";
    QTest::newRow("the old folder") << "[" + hit("/home/ann/old/a.txt") + "," + inside + "]"
                                    << "[" + compactInside + "]";
    // The sibling's path begins with the shared folder's text yet lies outside it, so a check on
    // the text prefix alone would keep it.
    QTest::newRow("a sibling sharing the prefix")
        << "[" + hit("/home/ann/shared2/a.txt") + "," + inside + "]"
        << "[" + compactInside + "]";
    QTest::newRow("climbing out") << "[" + hit("/home/ann/shared/../old/a.txt") + "]"
                                  << QByteArray("[]");
    QTest::newRow("relative path") << "[" + hit("shared/a.txt") + "]" << QByteArray("[]");
    // Both an object without a path and a bare string naming a shared file are dropped.
    QTest::newRow("no path") << QByteArray(R"([{"content":"x"},"/home/ann/shared/a.txt"])")
                             << QByteArray("[]");
    // Input that is not JSON, or JSON that is not an array, yields an empty payload rather than an
    // empty array.
    QTest::newRow("not JSON") << QByteArray("/home/ann/old/a.txt") << QByteArray();
    QTest::newRow("not an array") << hit("/home/ann/shared/a.txt") << QByteArray();
}

void SearchCommandTest::dropsHitsOutsideTheSharedFolder()
{
    QFETCH(QByteArray, answer);
    QFETCH(QByteArray, reply);
    QCOMPARE(search("words", SearchReply{answer}), reply);
}

QTEST_MAIN(SearchCommandTest)
#include "tst_searchcommand.moc"

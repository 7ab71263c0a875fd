/*
 * Drives the search link's request and reply exchange against a scripted engine and checks the
 * bytes on both sides. init builds a new link, server thread and fake engine for every test,
 * connects the engine with the server's key and waits until the server has accepted it. The
 * helpers in the unnamed namespace build the scripted replies. After most exchanges,
 * exchangeStaysInStep sends one more request to prove that no bytes of the previous reply were
 * left unread and no request was lost. The last tests run SearchWork over the same link to check
 * the query it sends and the single result it emits.
 */
#include "base/ShareSettings.h"
#include "search/SearchExchange.h"
#include "search/SearchLink.h"
#include "search/SearchWork.h"
#include "tests/common/SearchFakeEngine.h"
#include "tests/common/SearchServerThread.h"

#include <QLoggingCategory>
#include <QSet>
#include <QSignalSpy>
#include <QtTest>

#include <memory>
#include <vector>

// Exchanges with a fake engine connected to a real ServerSearch over loopback TCP,
// through a search link of the test's own.
class ExchangeTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void encodesRequests_data();
    void encodesRequests();
    void returnsRepliesAndStaysInStep_data();
    void returnsRepliesAndStaysInStep();
    void concurrentCallersGetTheirOwnReplies();
    void vanishingEngineEndsExchangesWithoutHanging_data();
    void vanishingEngineEndsExchangesWithoutHanging();
    void withoutEngineEverythingReturnsEmptyAtOnce();
    void quittingInterruptsAStuckExchange();
    void searchWorkSendsQueryAndEmitsOnce_data();
    void searchWorkSendsQueryAndEmitsOnce();

private:
    bool exchangeStaysInStep();

    std::unique_ptr<SearchLink> link;
    std::unique_ptr<SearchServerThread> server;
    std::unique_ptr<SearchFakeEngine> engine;
};

namespace {

// Warning the link is expected to log when the connection breaks or is interrupted in the middle
// of a reply; the tests tell QtTest to expect it.
const QString readFailure = QStringLiteral("Fail to read message from search server");

SearchReply reply(const QByteArray &body, int pieces = 1)
{
    SearchReply result;
    result.body = body;
    result.pieces = pieces;
    return result;
}

// Announces a length in the header that differs from the body actually sent, e.g. 0xffffffff with
// an empty body.
SearchReply declared(qint64 length, const QByteArray &body)
{
    SearchReply result = reply(body);
    result.declaredLength = length;
    return result;
}

// Closes the engine's connection after that many reply bytes, counting the 12-byte header, so 15
// means the header plus three body bytes.
SearchReply closingAfter(qint64 bytes, const QByteArray &body)
{
    SearchReply result = reply(body);
    result.closeAfter = bytes;
    return result;
}

// Since 7 is odd, i * 7 alone repeats every 256 bytes; the added i / 251 shifts each later run, so
// a reply reassembled in the wrong order differs from the expected bytes.
QByteArray pattern(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char(i * 7 + i / 251);
    return bytes;
}

// The two spaces match the warning text exactly, as ignoreMessage requires.
QString tooLarge(int length)
{
    return QString("Search reply too large  %1").arg(length);
}

} // namespace

void ExchangeTest::initTestCase()
{
    // Hundreds of exchanges would otherwise flood the output with debug lines.
    QLoggingCategory::setFilterRules("*.debug=false");
}

void ExchangeTest::init()
{
    link = std::make_unique<SearchLink>();
    server = std::make_unique<SearchServerThread>(*link);
    QVERIFY(server->start());
    engine = std::make_unique<SearchFakeEngine>();
    QVERIFY(engine->connectTo(server->port(), server->key()));
    QVERIFY(server->waitForEngine());
}

// The server is stopped while the engine is still connected; then the engine, server and link are
// destroyed in the reverse order of creation.
void ExchangeTest::cleanup()
{
    QVERIFY(server->stop());
    engine.reset();
    server.reset();
    link.reset();
}

// Passes only if the reply equals the text just sent and the engine recorded exactly one new
// request with that body. This relies on the fake engine answering with the request body once its
// scripted replies are used up.
bool ExchangeTest::exchangeStaysInStep()
{
    const int before = engine->requests().size();
    const QByteArray result = link->exchange("in step?", DesktopSearchCommand);
    const QList<SearchRequest> requests = engine->requests();
    return result == "in step?" && requests.size() == before + 1 &&
           requests.last().body == "in step?";
}

void ExchangeTest::encodesRequests_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("raw");

    // The expected header is 12 bytes: the type's low byte, seven zero bytes, then the body length
    // as four big-endian bytes; "abc" gives 02, seven zeros, 00000003.
    QTest::newRow("ascii") << "abc" << 2 << QByteArray::fromHex("020000000000000000000003616263");
    // é, 漢 and 🙂 take 2, 3 and 4 bytes in UTF-8, so the length field is 9 although the string has
    // only three characters.
    QTest::newRow("utf-8 length counts bytes")
        << QString::fromUtf8("é漢🙂") << 1
        << QByteArray::fromHex("010000000000000000000009c3a9e6bca2f09f9982");
    QTest::newRow("empty: header only")
        << "" << 2 << QByteArray::fromHex("020000000000000000000000");
    // 0x1fe is sent as fe, so only the lowest byte of the type reaches the wire.
    QTest::newRow("type keeps its low byte")
        << "x" << 0x1fe << QByteArray::fromHex("fe000000000000000000000178");
    const int big = 0x01020304; // larger than any socket buffer, every length byte distinct
    QTest::newRow("16 MiB") << QString(big, 'q') << 1
                            << QByteArray::fromHex("010000000000000001020304") +
                                   QByteArray(big, 'q');
}

void ExchangeTest::encodesRequests()
{
    QFETCH(QString, command);
    QFETCH(int, type);
    QFETCH(QByteArray, raw);

    engine->script(reply("done"));
    QCOMPARE(link->exchange(command, type), QByteArray("done"));
    const QList<SearchRequest> requests = engine->requests();
    QCOMPARE(requests.size(), 1);
    QVERIFY(requests.first().raw == raw); // not QCOMPARE: a failure would print 16 MiB
    QVERIFY(exchangeStaysInStep());
}

void ExchangeTest::returnsRepliesAndStaysInStep_data()
{
    QTest::addColumn<SearchReply>("scripted");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<QString>("warning");

    // Largest reply the link accepts: exactly 2 MiB comes back whole, while one byte more returns
    // empty and logs the too-large warning.
    const int bufferSize = 2 * 1024 * 1024;
    QTest::newRow("short") << reply("hello") << QByteArray("hello") << "";
    QTest::newRow("in pieces") << reply(pattern(5000), 7) << pattern(5000) << "";
    QTest::newRow("binary") << reply(QByteArray("\0a\xff\0", 4)) << QByteArray("\0a\xff\0", 4)
                            << "";
    QTest::newRow("length 0") << reply("") << QByteArray() << "";
    // 0xffffffff read as a signed length is negative; the link returns empty without a warning and
    // still stays in step for the next request.
    QTest::newRow("negative length") << declared(0xffffffff, "") << QByteArray() << "";
    QTest::newRow("fills the buffer") << reply(pattern(bufferSize), 4) << pattern(bufferSize) << "";
    QTest::newRow("one byte too large")
        << reply(pattern(bufferSize + 1)) << QByteArray() << tooLarge(bufferSize + 1);
    // Even when the oversized reply arrives in pieces, the result is empty and the next exchange
    // still pairs correctly.
    QTest::newRow("far too large, in pieces")
        << reply(pattern(5 * bufferSize), 5) << QByteArray() << tooLarge(5 * bufferSize);
}

void ExchangeTest::returnsRepliesAndStaysInStep()
{
    QFETCH(SearchReply, scripted);
    QFETCH(QByteArray, expected);
    QFETCH(QString, warning);

    engine->script(scripted);
    if (!warning.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
    const QByteArray result = link->exchange("query", PhoneSearchCommand);
    QVERIFY(result == expected);
    QVERIFY(exchangeStaysInStep());
}

void ExchangeTest::concurrentCallersGetTheirOwnReplies()
{
    const int callers = 4;
    const int calls = 10;
    std::vector<QStringList> sent(callers);
    std::vector<QStringList> answered(callers);
    std::vector<std::unique_ptr<QThread>> threads;
    for (int t = 0; t < callers; ++t) {
        // Callers alternate between types 1 and 2; each thread keeps its own sent and answered
        // lists, so only that thread writes to them.
        threads.emplace_back(QThread::create([this, t, &sent, &answered] {
            for (int i = 0; i < calls; ++i) {
                const QString command = QString("caller %1 call %2").arg(t).arg(i);
                sent[t].append(command);
                answered[t].append(QString::fromUtf8(link->exchange(command, t % 2 + 1)));
            }
        }));
    }
    for (auto &thread : threads)
        thread->start();
    for (auto &thread : threads)
        QVERIFY(thread->wait(60000));

    // Forty distinct commands, an equal set on both sides and a count of 40 together show that
    // every request arrived exactly once.
    QSet<QByteArray> received;
    for (const SearchRequest &request : engine->requests())
        received.insert(request.body);
    QSet<QByteArray> expected;
    for (int t = 0; t < callers; ++t) {
        QCOMPARE(answered[t], sent[t]);
        for (const QString &command : sent[t])
            expected.insert(command.toUtf8());
    }
    QCOMPARE(received, expected);
    QCOMPARE(engine->requests().size(), callers * calls);
}

void ExchangeTest::vanishingEngineEndsExchangesWithoutHanging_data()
{
    QTest::addColumn<SearchReply>("scripted");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<QString>("warning");

    const int large = 3 * 1024 * 1024;
    // 0, 5 and 12 end the connection before any body byte arrives, so the result is empty; 15
    // leaves three body bytes, which are returned as "abc".
    QTest::newRow("before replying") << closingAfter(0, "abcdef") << QByteArray() << readFailure;
    QTest::newRow("inside the header") << closingAfter(5, "abcdef") << QByteArray() << readFailure;
    QTest::newRow("after the header") << closingAfter(12, "abcdef") << QByteArray() << readFailure;
    QTest::newRow("inside the body")
        << closingAfter(15, "abcdef") << QByteArray("abc") << readFailure;
    // The connection closes a third of the way into a 3 MiB body, yet the too-large warning is the
    // one expected and the result is empty.
    QTest::newRow("inside a too large body")
        << closingAfter(12 + large / 3, pattern(large)) << QByteArray() << tooLarge(large);
}

void ExchangeTest::vanishingEngineEndsExchangesWithoutHanging()
{
    QFETCH(SearchReply, scripted);
    QFETCH(QByteArray, expected);
    QFETCH(QString, warning);

    engine->script(scripted);
    QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
    QCOMPARE(link->exchange("query", DesktopSearchCommand), expected);
    QVERIFY(engine->waitForDisconnected());

    // The broken connection is closed: later searches answer empty at once.
    QCOMPARE(link->engineDescriptor(), -1);
    for (int i = 0; i < 3; ++i) {
        QTest::ignoreMessage(QtWarningMsg, "invalid socket  -1");
        QCOMPARE(link->exchange("after the engine left", DesktopSearchCommand), QByteArray());
    }
}

void ExchangeTest::quittingInterruptsAStuckExchange()
{
    // The engine announces more than it sends and then stays silent.
    SearchReply stuck = reply("partial");
    // Seven bytes are sent against a declared 1000, so the caller blocks in its read until
    // something ends it.
    stuck.declaredLength = 1000;
    engine->script(stuck);
    QByteArray result = "unset";
    QScopedPointer<QThread> caller(QThread::create(
        [this, &result] { result = link->exchange("query", DesktopSearchCommand); }));
    caller->start();
    QVERIFY(engine->waitForRequests(1));
    // The wait is expected to time out, which shows the caller is still stuck before the
    // interrupt.
    QVERIFY(!caller->wait(300));

    QTest::ignoreMessage(QtWarningMsg, qPrintable(readFailure));
    // interrupt() is called from this thread while the caller's read is blocked; the caller then
    // returns the bytes it had received so far, along with the read-failure warning.
    link->interrupt();
    QVERIFY(caller->wait(10000));
    QCOMPARE(result, QByteArray("partial"));
}

void ExchangeTest::withoutEngineEverythingReturnsEmptyAtOnce()
{
    // Once the link is closed, every exchange logs the invalid-socket warning and returns empty
    // without sending anything.
    link->close();
    QCOMPARE(link->engineDescriptor(), -1);
    QTest::ignoreMessage(QtWarningMsg, "invalid socket  -1");
    QCOMPARE(link->exchange("query", PhoneSearchCommand), QByteArray());

    const ShareSettings share;
    // SearchWork still emits sigSearchDone exactly once, with an empty result, when the link has
    // no engine.
    SearchWork work(*link, share);
    QSignalSpy done(&work, &SearchWork::sigSearchDone);
    QTest::ignoreMessage(QtWarningMsg, "invalid socket  -1");
    work.doSearch("report");
    QCOMPARE(done.count(), 1);
    QCOMPARE(done.first().first().toByteArray(), QByteArray());
    QVERIFY(engine->requests().isEmpty());
}

void ExchangeTest::searchWorkSendsQueryAndEmitsOnce_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QByteArray>("body");

    QTest::newRow("word") << "report" << QByteArray(R"(["report"])");
    QTest::newRow("quote is not escaped") << R"(a"b)" << QByteArray(R"(["a"b"])");
    QTest::newRow("non-ascii") << QString::fromUtf8("Übersicht") << QByteArray(R"(["Übersicht"])");
    QTest::newRow("empty") << "" << QByteArray(R"([""])");
}

// The window, like a phone, never sees a hit outside the shared folder.
void ExchangeTest::searchWorkSendsQueryAndEmitsOnce()
{
    QFETCH(QString, query);
    QFETCH(QByteArray, body);

    const ShareSettings share("/docs");
    // The engine's reply arrives in two pieces and holds one hit inside /docs and one outside it.
    engine->script(reply(R"([{"path":"/docs/a.pdf","content":"a"},{"path":"/old/b.pdf"}])", 2));
    SearchWork work(*link, share);
    QSignalSpy done(&work, &SearchWork::sigSearchDone);
    work.doSearch(query);
    QCOMPARE(done.count(), 1);
    // Only the /docs hit remains, and its keys come back in alphabetical order, content before
    // path.
    QCOMPARE(done.first().first().toByteArray(),
             QByteArray(R"([{"content":"a","path":"/docs/a.pdf"}])"));
    const QList<SearchRequest> requests = engine->requests();
    QCOMPARE(requests.size(), 1);
    // SearchWork sends its query with type 2, as a one-element JSON array in which quotes are not
    // escaped.
    QCOMPARE(requests.first().type, 2);
    QCOMPARE(requests.first().body, body);
}

QTEST_GUILESS_MAIN(ExchangeTest)
#include "tst_search_exchange.moc"

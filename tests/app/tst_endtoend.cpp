#include "tests/common/MediaFixtures.h"
#include "tests/common/PhoneClient.h"
#include "tests/common/ProgramRun.h"
#include "tests/common/TestDirs.h"

#include <QDir>
#include <QtTest>

// The real program with the real search engine: a phone logs in, fetches the shared
// picture and finds a shared document.
class EndToEndTest : public QObject
{
    Q_OBJECT
private slots:
    void phoneBrowsesAndSearchesTheSharedFolder();
};

void EndToEndTest::phoneBrowsesAndSearchesTheSharedFolder()
{
    auto shared = makeScratchDir();
    QVERIFY(writeFile(shared->filePath("notes.txt"), "Feeding schedule for the zebrafish tank"));
    QVERIFY(writePicture(shared->filePath("pic.png"), QSize(16, 16), "png"));
    // Free ports for both: the engine is told the search port the program listens on.
    ProgramRun run(QString(R"({"media_port":0,"search_port":0,"search_folder":"%1"})")
                       .arg(shared->path())
                       .toUtf8());
    run.installCertificates();
    run.installSearchEngine();
    auto cache = makeScratchDir();
    run.setEnvironment("XDG_CACHE_HOME", cache->path());
    run.start();
    const quint16 mediaPort = run.waitForPhonePort();
    QVERIFY(mediaPort);
    QVERIFY(run.waitForLog("search engine connected", 60000));

    PhoneClient phone;
    QVERIFY(phone.connectTo(mediaPort));
    QVERIFY(phone.login());
    phone.send(3);
    QCOMPARE(phone.readFrame()->payload, PhoneClient::u64(1));
    phone.send(4, phone.withToken());
    QVERIFY(phone.readFrame()->payload.endsWith(readFile(shared->filePath("pic.png"))));

    // The engine indexes in the background: ask until the document turns up.
    QByteArray answer;
    QVERIFY(QTest::qWaitFor(
        [&] {
            phone.send(30, phone.withToken("zebrafish"));
            const auto reply = phone.readFrame(20000);
            answer = reply ? reply->payload : QByteArray();
            if (!answer.contains("notes.txt"))
                QTest::qWait(500);
            return answer.contains("notes.txt");
        },
        60000));
    QVERIFY(answer.contains(shared->filePath("notes.txt").toUtf8()));

    QVERIFY(run.terminate());
    QCOMPARE(run.process().exitCode(), 0);
    QVERIFY(run.logText().contains("Disconnect user ") || phone.isConnected());
}

QTEST_MAIN(EndToEndTest)
#include "tst_endtoend.moc"

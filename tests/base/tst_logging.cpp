/*
 * Checks the log file handler end to end. init makes a portable layout under a scratch folder,
 * opens a log file in its log folder and installs logMessageHandler. cleanup puts the previous
 * handler back before closing the file, so later output does not reach a closed file. loggedLines
 * reads back the single file in the log folder, so each test sees only its own output.
 */
#include "base/FileLayout.h"
#include "base/LogHandler.h"
#include "tests/common/TestDirs.h"

#include <QDir>
#include <QThread>
#include <QtTest>

#include <vector>

class LoggingTest : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void writesLinesAsTheDebugStreamFormats();
    void concurrentMessagesStayWholeLines();

private:
    // Returns one marker line listing the files when the log folder does not hold exactly one, so
    // any comparison fails with a readable reason. A trailing empty element left by the last line
    // end is dropped.
    QStringList loggedLines();
    std::unique_ptr<QTemporaryDir> dir;
    QString logFileName;
    QtMessageHandler previous = nullptr;
};

void LoggingTest::init()
{
    dir = makeScratchDir();
    QDir(dir->path()).mkpath("bin");
    QDir(dir->path()).mkpath("log");
    logFileName = openLogFile(FileLayout::portable(dir->filePath("bin")).logFolder());
    previous = qInstallMessageHandler(logMessageHandler);
}

void LoggingTest::cleanup()
{
    qInstallMessageHandler(previous);
    closeLogFile();
}

QStringList LoggingTest::loggedLines()
{
    const QStringList files = QDir(dir->filePath("log")).entryList(QDir::Files);
    if (files.size() != 1)
        return {QString("files: %1").arg(files.join(','))};
    const QString text = QString::fromLocal8Bit(readFile(dir->filePath("log/" + files.first())));
    QStringList lines = text.split('\n');
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

void LoggingTest::writesLinesAsTheDebugStreamFormats()
{
    // The name ends in eight date digits and six time digits, inside the portable layout's ../log
    // folder.
    QVERIFY(logFileName.contains(QRegularExpression("/bin/../log/log-\\d{8}-\\d{6}\\.txt$")));
    // The debug line must not appear in the file. The other lines hold only the message as QDebug
    // formats it: QString values gain quotes and escapes, and the trailing space in "Generate new
    // ID: " plus QDebug's own separator give two spaces.
    qDebug() << "hidden debug line";
    qInfo() << "Device ID:" << QString("1234");
    qInfo() << "Media Port:" << 12004;
    qInfo() << "Generate new ID: " << 42u;
    qWarning() << "Invalid config file";
    qCritical() << "crit" << QString("quote\"d");
    qInfo() << "ünïcode";
    QCOMPARE(loggedLines(),
             QStringList({"Device ID: \"1234\"", "Media Port: 12004", "Generate new ID:  42",
                          "Invalid config file", "crit \"quote\\\"d\"", "ünïcode"}));
}

// Eight threads each log 300 lines of 200 x's, and the count and pattern checks catch any line
// that is lost, split or mixed with another.
void LoggingTest::concurrentMessagesStayWholeLines()
{
    const int threads = 8;
    const int perThread = 300;
    const QString payload(200, QChar('x'));
    std::vector<QThread *> workers;
    for (int t = 0; t < threads; ++t) {
        workers.push_back(QThread::create([t, &payload] {
            for (int i = 0; i < perThread; ++i)
                qInfo().noquote() << QString("T%1-%2").arg(t).arg(i) << payload;
        }));
        workers.back()->start();
    }
    for (QThread *worker : workers) {
        QVERIFY(worker->wait(60000));
        delete worker;
    }
    const QStringList lines = loggedLines();
    QCOMPARE(lines.size(), threads * perThread);
    const QRegularExpression whole("^T\\d+-\\d+ x{200}$");
    for (const QString &line : lines)
        QVERIFY2(whole.match(line).hasMatch(), qPrintable(line.left(80)));
}

QTEST_GUILESS_MAIN(LoggingTest)
#include "tst_logging.moc"

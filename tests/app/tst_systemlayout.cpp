/*
 * Runs the program in the system layout, with the installed tree under root()/usr made read-only
 * and the program's files in XDG folders. initTestCase starts one copy that lasts the whole case
 * and feeds the certificate slot; cleanupTestCase ends it. filesLiveInXdgFolders starts its own
 * copy twice, with the lock in the runtime folder or, when XDG_RUNTIME_DIR is empty, in the config
 * folder, and checks that the ID and CA are made once and the install tree is untouched.
 * phoneVerifiesFirstRunCertificate connects trusting only the generated CA and checks which names
 * the certificate covers.
 */
#include "client/CertificateFiles.h"
#include "tests/common/PhoneClient.h"
#include "tests/common/ProgramRun.h"
#include "tests/common/TestDirs.h"

#include <QDirIterator>
#include <QHostInfo>
#include <QNetworkInterface>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QtTest>

// The program as a package installs it: its files in the XDG folders of the user who
// runs it, and nothing written near the program, which the user cannot write to.
class SystemLayoutTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void filesLiveInXdgFolders_data();
    void filesLiveInXdgFolders();
    void phoneVerifiesFirstRunCertificate_data();
    void phoneVerifiesFirstRunCertificate();

private:
    // The program started once with no certificates, as on its first run.
    std::unique_ptr<ProgramRun> firstRun;
    // Phone port of firstRun, read once in initTestCase and used by every certificate row.
    quint16 firstRunPort = 0;
};

namespace {

const QByteArray config = R"({"media_port":0,"search_port":0})";

// Turns write permission off (or back on) for everything under `root`.
void setWritable(const QString &root, bool writable)
{
    // Both owner write flags are cleared or set, so that the running user loses or gets write
    // access.
    const QFile::Permissions write = QFile::WriteOwner | QFile::WriteUser;
    // The root is listed too, because the iterator yields only entries below it.
    QStringList paths{root};
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        paths << it.next();
    for (const QString &path : paths) {
        const QFile::Permissions permissions = QFile::permissions(path);
        // Only the write bits change; other permission bits are kept, and a failed change is not
        // reported.
        QFile::setPermissions(path, writable ? permissions | write : permissions & ~write);
    }
}

} // namespace

void SystemLayoutTest::initTestCase()
{
    firstRun = std::make_unique<ProgramRun>(config, ProgramRun::Layout::System);
    firstRun->start();
    firstRunPort = firstRun->waitForPhonePort();
    QVERIFY(firstRunPort);
}

void SystemLayoutTest::cleanupTestCase()
{
    if (firstRun)
        QVERIFY(firstRun->terminate());
}

void SystemLayoutTest::filesLiveInXdgFolders_data()
{
    QTest::addColumn<bool>("runtimeFolder");
    QTest::newRow("lock in the runtime folder") << true;
    QTest::newRow("lock in the config folder") << false;
}

void SystemLayoutTest::filesLiveInXdgFolders()
{
    QFETCH(bool, runtimeFolder);
    ProgramRun run(config, ProgramRun::Layout::System);
    QString lock = run.lockFile();
    if (!runtimeFolder) {
        // With XDG_RUNTIME_DIR empty the lock is expected at configFolder()/tollivar.lock.
        run.setEnvironment("XDG_RUNTIME_DIR", QString());
        lock = run.configFolder() + "/tollivar.lock";
    }
    const QString program = run.root() + "/usr";
    // Write access goes off before the start, and the snapshot is taken now, so any write into the
    // install tree would show in the final comparison.
    setWritable(program, false);
    const QStringList installed = folderSnapshot(program);

    run.start();
    const quint16 port = run.waitForPhonePort();
    QVERIFY(port);
    QVERIFY(QFile::exists(lock));
    // The configuration in the XDG config folder is the one in force.
    PhoneClient phone;
    QVERIFY(phone.connectTo(port));
    QVERIFY(phone.login());
    const QString id = QString::fromUtf8(readFile(run.configFolder() + "/id"));
    QVERIFY(!id.isEmpty());
    const CertificateFiles certificates(run.configFolder() + "/cert");
    for (const QString &file : {certificates.ca, certificates.certificate, certificates.key})
        QVERIFY2(QFile::exists(file), qPrintable(file));
    // The first start leaves exactly one log file.
    QCOMPARE(QDir(run.logFolder()).entryList(QDir::Files).size(), 1);
    QVERIFY(run.terminate());
    QCOMPARE(run.process().exitCode(), 0);
    QVERIFY(!QFile::exists(lock));

    // A second start is the same server.
    run.start();
    // The log text holds both starts, so the second start is seen once the count reaches 2.
    QTRY_COMPARE_WITH_TIMEOUT(run.logText().count("Listening for phones on port "), 2,
                              ProgramRun::startTimeoutMs);
    QVERIFY(run.terminate());
    const QString log = run.logText();
    QCOMPARE(log.count("Generate new ID: "), 1);
    QCOMPARE(log.count("Device ID: \"" + id + "\"\n"), 2);
    // The ID and the certificate authority are made on the first start only, while the Device ID
    // line is logged on each start.
    QCOMPARE(log.count("Made a certificate authority"), 1);

    QCOMPARE(folderSnapshot(program), installed);
    // Write access is given back so the scratch folder can be removed.
    setWritable(program, true);
}

void SystemLayoutTest::phoneVerifiesFirstRunCertificate_data()
{
    QTest::addColumn<QString>("address"); // where the phone connects
    QTest::addColumn<QString>("name");    // the name it checks the certificate for
    QTest::addColumn<bool>("trusted");

    QTest::newRow("by loopback address") << "127.0.0.1"
                                         << "127.0.0.1" << true;
    QTest::newRow("as localhost") << "127.0.0.1"
                                  << "localhost" << true;
    // Lowercased, so the row checks the certificate for the lowercase host name.
    const QString host = QHostInfo::localHostName().toLower();
    QTest::newRow("by machine name") << "127.0.0.1" << host << true;
    // The ".local" name is tried only when the host name has no domain part.
    if (!host.contains('.'))
        QTest::newRow("by its name on the local network") << "127.0.0.1" << host + ".local" << true;
    // A name the certificate does not cover; the handshake must fail.
    QTest::newRow("some other name") << "127.0.0.1"
                                     << "elsewhere.invalid" << false;
    // Only the first non-loopback IPv4 address is used, and the row is left out if there is none.
    for (const QHostAddress &address : QNetworkInterface::allAddresses()) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback()) {
            QTest::newRow("by network address") << address.toString() << address.toString() << true;
            break;
        }
    }
}

void SystemLayoutTest::phoneVerifiesFirstRunCertificate()
{
    const CertificateFiles files(firstRun->configFolder() + "/cert");
    // The private key is readable by its owner alone, while the certificates are world-readable.
    QCOMPARE(fileMode(files.key), QString("600"));
    QCOMPARE(fileMode(files.certificate), QString("644"));
    QCOMPARE(fileMode(files.ca), QString("644"));
    QVERIFY(firstRun->logText().contains("Phones trust this server through the CA certificate \"" +
                                         files.ca + "\"\n"));

    QFETCH(QString, address);
    QFETCH(QString, name);
    QFETCH(bool, trusted);
    QSslSocket phone;
    QSslConfiguration configuration = phone.sslConfiguration();
    // setCaCertificates replaces the default trust store, so only the generated CA can vouch for
    // the server.
    configuration.setCaCertificates(QSslCertificate::fromPath(files.ca));
    phone.setSslConfiguration(configuration);
    phone.setPeerVerifyMode(QSslSocket::VerifyPeer);
    phone.setPeerVerifyName(name);
    phone.connectToHostEncrypted(address, firstRunPort);
    QCOMPARE(phone.waitForEncrypted(10000), trusted);
    if (!trusted) {
        // Exactly one error, a host name mismatch, shows the chain itself was verified and only
        // the name was refused.
        QCOMPARE(phone.sslHandshakeErrors().size(), 1);
        QCOMPARE(phone.sslHandshakeErrors().first().error(), QSslError::HostNameMismatch);
    }
}

QTEST_GUILESS_MAIN(SystemLayoutTest)
#include "tst_systemlayout.moc"

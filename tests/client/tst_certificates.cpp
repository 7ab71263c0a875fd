#include "client/CertificateFiles.h"
#include "client/CertificateMaker.h"
#include "tests/common/MessageLog.h"
#include "tests/common/TestDirs.h"

#include <QDir>
#include <QtTest>

#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>

namespace {

using Certificate = std::unique_ptr<X509, decltype(&X509_free)>;

const CertificateMaker::Names desk{
    "desk",
    {"desk", "desk.local", "localhost"},
    {QHostAddress("127.0.0.1"), QHostAddress("::1"), QHostAddress("192.168.1.20")}};

Certificate loadCertificate(const QString &path)
{
    const QByteArray pem = readFile(path);
    BIO *bio = BIO_new_mem_buf(pem.constData(), int(pem.size()));
    Certificate certificate(PEM_read_bio_X509(bio, nullptr, nullptr, nullptr), &X509_free);
    BIO_free(bio);
    return certificate;
}

QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

} // namespace

// The certificates the program makes for itself when its certificate folder has none.
class CertificatesTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void madeOnlyWhenServerFilesAreMissing_data();
    void madeOnlyWhenServerFilesAreMissing();
    void serverCertificateCoversItsNamesOnly_data();
    void serverCertificateCoversItsNamesOnly();
    void failureIsReported();

private:
    std::unique_ptr<QTemporaryDir> scratch;
    Certificate made{nullptr, &X509_free};
};

void CertificatesTest::initTestCase()
{
    scratch = makeScratchDir();
    const QString folder = scratch->filePath("cert");
    QString problem;
    QVERIFY2(CertificateMaker::make(folder, desk, &problem), qPrintable(problem));
    made = loadCertificate(CertificateFiles(folder).certificate);
    QVERIFY(made);
}

void CertificatesTest::madeOnlyWhenServerFilesAreMissing_data()
{
    QTest::addColumn<QStringList>("present"); // files already in the folder
    QTest::addColumn<bool>("made");
    QTest::newRow("no folder") << QStringList{"<no folder>"} << true;
    QTest::newRow("empty folder") << QStringList{} << true;
    // A CA certificate without the server's files can sign nothing any more.
    QTest::newRow("only the CA left") << QStringList{"ca-cert.pem"} << true;
    QTest::newRow("all three") << QStringList{"ca-cert.pem", "server-cert.pem", "server-key.pem"}
                               << false;
    // Files of the user's own are never replaced.
    QTest::newRow("own key") << QStringList{"server-key.pem"} << false;
    QTest::newRow("own certificate") << QStringList{"server-cert.pem"} << false;
}

void CertificatesTest::madeOnlyWhenServerFilesAreMissing()
{
    QFETCH(QStringList, present);
    QFETCH(bool, made);
    auto own = makeScratchDir();
    const QString folder = own->filePath("cert");
    if (present != QStringList{"<no folder>"}) {
        QVERIFY(QDir().mkpath(folder));
        for (const QString &name : present)
            QVERIFY(writeFile(folder + "/" + name, "kept " + name.toUtf8()));
    }
    const CertificateFiles files(folder);

    MessageLog log;
    QString problem;
    QVERIFY2(CertificateMaker::makeIfMissing(folder, desk, &problem), qPrintable(problem));
    QCOMPARE(problem, QString());
    const bool caLine =
        log.contains("Phones trust this server through the CA certificate \"" + files.ca + "\"");
    QCOMPARE(caLine, made || present.contains("ca-cert.pem"));
    if (!made) {
        QCOMPARE(filesIn(folder), present);
        for (const QString &name : present)
            QCOMPARE(readFile(folder + "/" + name), "kept " + name.toUtf8());
        return;
    }
    QVERIFY(log.contains("Made a certificate authority and a server certificate for desk, "
                         "desk.local, localhost in " +
                         folder));
    // The authority's key is gone once it has signed.
    QCOMPARE(filesIn(folder), (QStringList{"ca-cert.pem", "server-cert.pem", "server-key.pem"}));
    QCOMPARE(fileMode(files.key), QString("600"));
    QCOMPARE(fileMode(files.certificate), QString("644"));
    QCOMPARE(fileMode(files.ca), QString("644"));
    QVERIFY(readFile(files.key).startsWith("-----BEGIN RSA PRIVATE KEY-----\n"));
    if (present.contains("<no folder>"))
        QCOMPARE(fileMode(folder), QString("700"));

    // The server certificate is signed by the authority, whose certificate is its own
    // issuer, and both carry the names of the shell script that made them before.
    const Certificate ca = loadCertificate(files.ca);
    const Certificate server = loadCertificate(files.certificate);
    QVERIFY(ca && server);
    QCOMPARE(X509_check_issued(ca.get(), server.get()), X509_V_OK);
    QCOMPARE(X509_check_issued(ca.get(), ca.get()), X509_V_OK);
    QCOMPARE(X509_check_ca(ca.get()), 1);
    QCOMPARE(X509_check_ca(server.get()), 0);
    char name[256];
    X509_NAME_oneline(X509_get_subject_name(ca.get()), name, sizeof name);
    QCOMPARE(QString(name), QString("/O=Tollivar/CN=Tollivar Local CA"));
    X509_NAME_oneline(X509_get_subject_name(server.get()), name, sizeof name);
    QCOMPARE(QString(name), QString("/O=Tollivar/CN=desk"));
    QCOMPARE(EVP_PKEY_get_bits(X509_get0_pubkey(server.get())), 2048);
    QCOMPARE(EVP_PKEY_get_base_id(X509_get0_pubkey(server.get())), EVP_PKEY_RSA);
    QCOMPARE(X509_get_signature_nid(server.get()), NID_sha256WithRSAEncryption);
    // Valid now, for about ten years.
    QCOMPARE(X509_cmp_current_time(X509_get0_notBefore(server.get())), -1);
    int days = 0;
    int seconds = 0;
    QVERIFY(ASN1_TIME_diff(&days, &seconds, nullptr, X509_get0_notAfter(server.get())));
    QVERIFY2(days >= 3649 && days <= 3650, qPrintable(QString::number(days)));

    // Made once: a second start keeps them.
    const QByteArray key = readFile(files.key);
    QVERIFY(CertificateMaker::makeIfMissing(folder, desk, &problem));
    QCOMPARE(readFile(files.key), key);
}

void CertificatesTest::serverCertificateCoversItsNamesOnly_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("covered");
    QTest::newRow("host name") << "desk" << true;
    QTest::newRow("host name on the local network") << "desk.local" << true;
    QTest::newRow("localhost") << "localhost" << true;
    QTest::newRow("loopback") << "127.0.0.1" << true;
    QTest::newRow("IPv6 loopback") << "::1" << true;
    QTest::newRow("machine address") << "192.168.1.20" << true;
    QTest::newRow("other host") << "elsewhere" << false;
    QTest::newRow("other address") << "192.168.1.21" << false;
    QTest::newRow("subdomain") << "www.desk.local" << false;
}

void CertificatesTest::serverCertificateCoversItsNamesOnly()
{
    QFETCH(QString, name);
    QFETCH(bool, covered);
    const QByteArray text = name.toLatin1();
    const int result = QHostAddress(name).isNull()
                           ? X509_check_host(made.get(), text.constData(), 0, 0, nullptr)
                           : X509_check_ip_asc(made.get(), text.constData(), 0);
    QCOMPARE(result == 1, covered);
}

void CertificatesTest::failureIsReported()
{
    auto own = makeScratchDir();
    // A file where the folder belongs.
    const QString folder = own->filePath("cert");
    QVERIFY(writeFile(folder, "not a folder"));
    MessageLog log;
    QString problem;
    QVERIFY(!CertificateMaker::makeIfMissing(folder, desk, &problem));
    QVERIFY2(problem.contains(folder), qPrintable(problem));
    QCOMPARE(log.texts(QtInfoMsg), QStringList());
}

QTEST_GUILESS_MAIN(CertificatesTest)
#include "tst_certificates.moc"

/*
 * Checks the facts the window shows about the server: the certificate fingerprint, the "address :
 * port" lines a phone can connect to, and the list of interface addresses. The fingerprint must
 * match what the openssl command prints for the test certificate, and it must be empty when the
 * certificate is absent or unreadable. Each data-driven test pairs a _data method, whose rows
 * QtTest runs one at a time, with a body that fetches that row's columns.
 */
#include "tests/common/TestDirs.h"
#include "ui/CertificateFingerprint.h"
#include "ui/LanAddresses.h"

#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

// What the window tells the user about this server: the certificate a phone can check
// and the addresses a phone can connect to.
class ServerFactsTest : public QObject
{
    Q_OBJECT
private slots:
    void fingerprintMatchesOpenssl();
    void noCertificateNoFingerprint_data();
    void noCertificateNoFingerprint();
    void connectLines_data();
    void connectLines();
    void interfaceAddressesLeaveOutLinkLocalIpv6();
};

void ServerFactsTest::fingerprintMatchesOpenssl()
{
    const QString certificate = testCertDir() + "/server-cert.pem";
    QProcess openssl;
    // openssl prints a label, an equals sign and colon-separated hex pairs; only the part after
    // the first '=' is kept, with the colons taken out.
    openssl.start("openssl", {"x509", "-noout", "-fingerprint", "-sha256", "-in", certificate});
    QVERIFY(openssl.waitForFinished());
    const QString printed = QString::fromLatin1(openssl.readAllStandardOutput()).trimmed();
    QVERIFY2(printed.contains('='), qPrintable(printed));
    const QString expected = printed.section('=', 1).remove(':');

    const QString fingerprint = certificateFingerprint(certificate);
    // Sixteen groups of four uppercase hex digits, separated by single spaces, make 64 digits,
    // which is the 32 bytes of a SHA-256 digest.
    QVERIFY2(QRegularExpression("^([0-9A-F]{4} ){15}[0-9A-F]{4}$").match(fingerprint).hasMatch(),
             qPrintable(fingerprint));
    // With the spaces removed, the grouped text must be the same digits that openssl printed.
    QCOMPARE(QString(fingerprint).remove(' '), expected);
}

void ServerFactsTest::noCertificateNoFingerprint_data()
{
    QTest::addColumn<QByteArray>("content"); // "<none>" means no file
    QTest::newRow("missing") << QByteArray("<none>");
    QTest::newRow("a key, not a certificate") << readFile(testCertDir() + "/server-key.pem");
    QTest::newRow("not PEM") << QByteArray("{\"while_list\": []}");
}

void ServerFactsTest::noCertificateNoFingerprint()
{
    QFETCH(QByteArray, content);
    const auto dir = makeScratchDir();
    const QString path = dir->filePath("server-cert.pem");
    if (content != "<none>")
        QVERIFY(writeFile(path, content));
    QCOMPARE(certificateFingerprint(path), QString());
}

void ServerFactsTest::connectLines_data()
{
    QTest::addColumn<QStringList>("addresses");
    QTest::addColumn<QStringList>("lines");

    // Each line appends port 12004 after " : ", and IPv6 addresses are put in brackets; IPv4 lines
    // come first whatever the input order.
    QTest::newRow("IPv4 before IPv6") << QStringList{"fd00::20", "192.168.1.20"}
                                      << QStringList{"192.168.1.20 : 12004", "[fd00::20] : 12004"};
    QTest::newRow("order kept within a family")
        << QStringList{"2001:db8::1", "10.0.0.5", "fd00::20", "192.168.1.20"}
        << QStringList{"10.0.0.5 : 12004", "192.168.1.20 : 12004", "[2001:db8::1] : 12004",
                       "[fd00::20] : 12004"};
    // Loopback addresses are dropped as soon as any other address is present, and kept only when
    // nothing else is there.
    QTest::newRow("loopback hidden while a network is up")
        << QStringList{"127.0.0.1", "::1", "192.168.1.20"} << QStringList{"192.168.1.20 : 12004"};
    QTest::newRow("loopback when nothing else is up")
        << QStringList{"::1", "127.0.0.1"} << QStringList{"127.0.0.1 : 12004", "[::1] : 12004"};
    QTest::newRow("an address on two interfaces once")
        << QStringList{"192.168.1.20", "192.168.1.20"} << QStringList{"192.168.1.20 : 12004"};
    // The scope suffix after '%' does not appear in the line.
    QTest::newRow("scope left out")
        << QStringList{"fd00::20%eth0"} << QStringList{"[fd00::20] : 12004"};
    QTest::newRow("no address at all") << QStringList() << QStringList();
}

void ServerFactsTest::connectLines()
{
    QFETCH(QStringList, addresses);
    QFETCH(QStringList, lines);
    QList<QHostAddress> hosts;
    for (const QString &address : addresses)
        hosts << QHostAddress(address);
    // The leading :: calls the free function rather than this test slot of the same name.
    QCOMPARE(::connectLines(hosts, 12004), lines);
}

void ServerFactsTest::interfaceAddressesLeaveOutLinkLocalIpv6()
{
    const QList<QHostAddress> addresses = interfaceAddresses();
    // Each address must be non-null, and no address may be a link-local IPv6 one.
    QVERIFY(!addresses.isEmpty()); // the loopback interface at least
    for (const QHostAddress &address : addresses) {
        QVERIFY2(!address.isNull(), qPrintable(address.toString()));
        const bool linkLocalIpv6 =
            address.protocol() == QAbstractSocket::IPv6Protocol && address.isLinkLocal();
        QVERIFY2(!linkLocalIpv6, qPrintable(address.toString()));
    }
}

QTEST_GUILESS_MAIN(ServerFactsTest)
#include "tst_serverfacts.moc"

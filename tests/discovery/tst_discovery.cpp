/*
 * Tests the announcement record and the advertiser thread. IdentityRecord::build is checked byte
 * for byte, and AdvertisingThread runs in a private network namespace with networks "a" and "b":
 * it sends on a0 and b0 while a PhoneSideListener, joined to the group on a1 and b1, counts
 * arrivals per interface. Each test puts the listener's port into config.discoveryPort, then
 * checks pausing, a link going down and up, a failing interface, and the real program started with
 * --discovery.
 */
#include "base/ServerConfig.h"
#include "discovery/AdvertisingThread.h"
#include "discovery/IdentityRecord.h"
#include "tests/common/MessageLog.h"
#include "tests/common/NetworkNamespace.h"
#include "tests/common/ProgramRun.h"
#include "tests/common/TestDirs.h"

#include <QMap>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QSysInfo>
#include <QUdpSocket>
#include <QtTest>

using namespace std::chrono_literals;

namespace {

// The same group address is written into the program's configuration in the last test.
const QHostAddress group(QStringLiteral("239.255.43.21"));
// Short rounds keep the timing-based waits small: six intervals are 300 ms.
constexpr AdvertisingThread::Interval testInterval = 50ms;

// A phone's view of the announcement: joined to the discovery group on the phones'
// side of some networks, it notes on which one each datagram arrived.
class PhoneSideListener
{
public:
    bool listen(const QStringList &networks)
    {
        // Port 0 lets the system pick a free port, which the tests then put into the config as
        // discoveryPort.
        if (!socket.bind(QHostAddress(QHostAddress::AnyIPv4), 0))
            return false;
        for (const QString &network : networks) {
            // Fails as a whole if any one network cannot be joined.
            if (!socket.joinMulticastGroup(group, QNetworkInterface::interfaceFromName(network)))
                return false;
        }
        return true;
    }

    quint16 port() const { return socket.localPort(); }

    // Waits until each of `networks` has delivered `count` datagrams since the last clear.
    bool waitForEach(const QStringList &networks, int count, int timeoutMs = 10000)
    {
        // qWaitFor spins the event loop and polls; each poll drains the socket before counting.
        return QTest::qWaitFor(
            [&] {
                drain();
                return std::all_of(networks.cbegin(), networks.cend(), [&](const QString &n) {
                    return arrivals.value(n).size() >= count;
                });
            },
            timeoutMs);
    }

    QList<QByteArray> arrivedOn(const QString &network)
    {
        drain();
        return arrivals.value(network);
    }

    int total()
    {
        drain();
        int sum = 0;
        for (const QList<QByteArray> &datagrams : arrivals)
            sum += datagrams.size();
        return sum;
    }

    void clear()
    {
        // Draining first drops datagrams already queued, so they are not counted after the clear.
        drain();
        arrivals.clear();
    }

private:
    void drain()
    {
        while (socket.hasPendingDatagrams()) {
            const QNetworkDatagram datagram = socket.receiveDatagram();
            // Arrivals are keyed by interface name, the same names the tests pass, such as "a1".
            arrivals[QNetworkInterface::interfaceNameFromIndex(datagram.interfaceIndex())]
                << datagram.data();
        }
    }

    QUdpSocket socket;
    QMap<QString, QList<QByteArray>> arrivals;
};

} // namespace

class DiscoveryTest : public QObject
{
    Q_OBJECT
private slots:
    void recordLayout_data();
    void recordLayout();
    void announcesOnEveryNetworkWhileOn();
    void skipsNetworkThatIsDownAndUsesItAgainWhenUp();
    void failedNetworkDoesNotStopTheOthers();
    void programWithDiscoveryOptionAnnouncesWithoutWindow();

private:
    // Inside the namespace: networks "a" and "b", a phone listening on both, and config
    // aimed at it.
    bool twoNetworksWithListener(PhoneSideListener &listener);

    ServerConfig config;
};

void DiscoveryTest::recordLayout_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("expected");

    // Layout: "TLVR", id length byte, id, name length byte, name, zero padding to 128; here 4 + 1
    // + 10 + 1 + 18 = 34 bytes are used and 94 are zero.
    QTest::newRow("10-digit id, 18-byte name")
        << "4294967295"
        << "Debian GNU/Linux 1"
        << QByteArray("TLVR") + char(10) + "4294967295" + char(18) + "Debian GNU/Linux 1" +
               QByteArray(128 - 34, '\0');
    QTest::newRow("empty id") << ""
                              << "Box"
                              << QByteArray("TLVR") + char(0) + char(3) + "Box" +
                                     QByteArray(128 - 9, '\0');
    // After 4 + 1 + 10 + 1 = 16 bytes, 112 remain, so the name length byte is 112 and no padding
    // is left.
    QTest::newRow("200-byte name is cut to fill the record")
        << "0123456789" << QString(200, 'n')
        << QByteArray("TLVR") + char(10) + "0123456789" + char(112) + QByteArray(112, 'n');
    // The 16-byte id gives 4 + 1 + 16 + 1 + 1 = 23 bytes used and 105 of padding.
    QTest::newRow("long id is cut at 16 bytes")
        << QString(20, '7') << "x"
        << QByteArray("TLVR") + char(16) + QByteArray(16, '7') + char(1) + "x" +
               QByteArray(128 - 23, '\0');
}

void DiscoveryTest::recordLayout()
{
    QFETCH(QString, id);
    QFETCH(QString, name);
    QFETCH(QByteArray, expected);
    const QByteArray record = IdentityRecord::build(id, name);
    QCOMPARE(record.size(), 128);
    QCOMPARE(record, expected);
}

bool DiscoveryTest::twoNetworksWithListener(PhoneSideListener &listener)
{
    if (!NetworkNamespace::addNetwork("a", 1) || !NetworkNamespace::addNetwork("b", 2) ||
        !listener.listen({"a1", "b1"}))
        return false;
    // Reset so values set by an earlier test do not carry over.
    config = ServerConfig();
    config.deviceId = "77";
    config.discoveryPort = listener.port();
    return true;
}

void DiscoveryTest::announcesOnEveryNetworkWhileOn()
{
    RUN_IN_NETWORK_NAMESPACE();
    PhoneSideListener listener;
    QVERIFY(twoNetworksWithListener(listener));
    // No paused = false before start(): the test expects six intervals with nothing received, so
    // the thread starts paused.
    AdvertisingThread advertiser(config, testInterval);
    advertiser.start();
    QTest::qWait(int(6 * testInterval.count()));
    QCOMPARE(listener.total(), 0);

    advertiser.paused = false;
    QVERIFY(listener.waitForEach({"a1", "b1"}, 3));
    for (const char *network : {"a1", "b1"}) {
        for (const QByteArray &datagram : listener.arrivedOn(network))
            QCOMPARE(datagram, IdentityRecord::current(config.deviceId));
    }

    advertiser.paused = true;
    QTest::qWait(int(2 * testInterval.count())); // a round already under way may finish
    listener.clear();
    // Six more intervals with nothing received show the pause holds, not just a gap between
    // rounds.
    QTest::qWait(int(6 * testInterval.count()));
    QCOMPARE(listener.total(), 0);
}

void DiscoveryTest::skipsNetworkThatIsDownAndUsesItAgainWhenUp()
{
    RUN_IN_NETWORK_NAMESPACE();
    PhoneSideListener listener;
    QVERIFY(twoNetworksWithListener(listener));
    AdvertisingThread advertiser(config, testInterval);
    advertiser.paused = false;
    advertiser.start();
    QVERIFY(listener.waitForEach({"a1", "b1"}, 1));

    // Taking down b0, the sending end, should stop arrivals on b1 while a1 keeps receiving.
    QVERIFY(NetworkNamespace::setLinkUp("b0", false));
    listener.clear();
    // Four rounds on a1 with none on b1 show the down network is skipped every round, not only
    // once.
    QVERIFY(listener.waitForEach({"a1"}, 4));
    QCOMPARE(listener.arrivedOn("b1").size(), 0);

    // The interfaces are listed afresh every round: the network is used again at once.
    QVERIFY(NetworkNamespace::setLinkUp("b0", true));
    listener.clear();
    QVERIFY(listener.waitForEach({"a1", "b1"}, 2));
}

// A network listed but unable to carry the datagram (here: taken down after being
// listed) is reported once and never holds up the networks after it.
void DiscoveryTest::failedNetworkDoesNotStopTheOthers()
{
    RUN_IN_NETWORK_NAMESPACE();
    PhoneSideListener listener;
    QVERIFY(twoNetworksWithListener(listener));
    QVERIFY(NetworkNamespace::setLinkUp("b0", false));
    MessageLog log;
    // The supplier lists b0 before a0, so the failure on b0 comes first in each round.
    AdvertisingThread advertiser(config, testInterval, [] {
        return QList<QNetworkInterface>{QNetworkInterface::interfaceFromName("b0"),
                                        QNetworkInterface::interfaceFromName("a0")};
    });
    advertiser.paused = false;
    advertiser.start();
    // Five rounds reach a1, yet the log must hold a single failure naming b0.
    QVERIFY(listener.waitForEach({"a1"}, 5));

    const QStringList failures = log.texts().filter("send adv msg failed on");
    QCOMPARE(failures.size(), 1);
    QVERIFY(failures.first().contains("\"b0\""));
}

void DiscoveryTest::programWithDiscoveryOptionAnnouncesWithoutWindow()
{
    RUN_IN_NETWORK_NAMESPACE();
    PhoneSideListener listener;
    QVERIFY(twoNetworksWithListener(listener));
    // The program reads its settings from this JSON; the discovery port is the listener's and the
    // address is the test's group.
    ProgramRun run(QString(R"({"dicovery_address":"239.255.43.21","dicovery_port":%1,
                               "media_port":0,"search_port":0})")
                       .arg(listener.port())
                       .toUtf8());
    run.withoutDisplay();
    // With --headless and --discovery the program is expected to announce with no window.
    run.process().setArguments({"--headless", "--discovery"});
    run.start();
    // The program's own interval: the first round leaves within two seconds of start-up.
    QVERIFY(listener.waitForEach({"a1", "b1"}, 1, 20000));

    // The id the program stored in its app folder is what the record must carry, together with the
    // system's pretty product name.
    const QString id = QString::fromUtf8(readFile(run.appDir() + "/id"));
    QCOMPARE(listener.arrivedOn("a1").first(),
             IdentityRecord::build(id, QSysInfo::prettyProductName()));
    QCOMPARE(listener.arrivedOn("b1").first(), listener.arrivedOn("a1").first());
    // Termination must end the program with exit code 0.
    QVERIFY(run.terminate());
    QCOMPARE(run.process().exitCode(), 0);
}

QTEST_GUILESS_MAIN(DiscoveryTest)
#include "tst_discovery.moc"

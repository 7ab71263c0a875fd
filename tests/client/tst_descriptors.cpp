#include "client/DescriptorLimit.h"
#include "tests/common/LoopbackSocket.h"
#include "tests/common/MessageLog.h"
#include "tests/common/PhoneClient.h"
#include "tests/common/PhoneServer.h"
#include "tests/common/ProgramRun.h"

#include <QDir>
#include <QtTest>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <vector>

// What the phone listener does when descriptors run out or one host holds too many:
// it turns new connections away at once and goes on serving the phones it has.
class DescriptorsTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void fullServerServesItsPhonesAndLetsNewOnesInLater();
    void descriptorsUsedUpElsewhere();
    void waitingConnectionsPerAddress();
    void softLimitIsRaisedToTheHardOne();
    void programRaisesItsLimitAtStart();
};

namespace {

using Phones = std::vector<std::unique_ptr<PhoneClient>>;

rlimit currentLimit()
{
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    return limit;
}

// Lowers this process's soft descriptor limit to `headroom` above the number of
// descriptors open now, and puts the limit back when it goes. The system hands out the
// lowest free numbers, so about `headroom` more can be opened.
class LoweredLimit
{
public:
    explicit LoweredLimit(int headroom)
    {
        const int open = QDir("/proc/self/fd")
                             .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
                             .size();
        rlimit lowered = saved;
        lowered.rlim_cur = static_cast<rlim_t>(open + headroom);
        ::setrlimit(RLIMIT_NOFILE, &lowered);
    }
    ~LoweredLimit() { ::setrlimit(RLIMIT_NOFILE, &saved); }

private:
    rlimit saved = currentLimit();
};

// Connects and logs in phones until the server turns one away.
Phones connectUntilTurnedAway(quint16 port)
{
    Phones phones;
    for (;;) {
        auto phone = std::make_unique<PhoneClient>();
        if (!phone->connectTo(port) || !phone->login() || phones.size() > 200)
            return phones;
        phones.push_back(std::move(phone));
    }
}

bool answers(PhoneClient &phone)
{
    phone.send(2);
    return phone.readExactly(4) == PhoneClient::header(2, 0);
}

bool allAnswer(Phones &phones)
{
    return std::all_of(phones.begin(), phones.end(), [](auto &phone) { return answers(*phone); });
}

// Retries until the server has released what left and lets a phone in again.
bool phoneGetsIn(quint16 port)
{
    return QTest::qWaitFor(
        [port] {
            PhoneClient phone;
            return phone.connectTo(port) && answers(phone);
        },
        20000);
}

// A TLS connection from another loopback address, as from another host.
bool encryptFrom(const char *source, quint16 port, QSslSocket &socket)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    ::inet_pton(AF_INET, source, &address.sin_addr);
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        ::close(fd);
        return false;
    }
    ::inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
    address.sin_port = htons(port);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
        !socket.setSocketDescriptor(fd))
        return false;
    socket.setPeerVerifyMode(QSslSocket::VerifyNone);
    socket.startClientEncryption();
    return QTest::qWaitFor([&socket] { return socket.isEncrypted(); }, 10000);
}

// Whether the server has closed this plain TCP connection.
bool closedByServer(int descriptor)
{
    char byte;
    return ::recv(descriptor, &byte, 1, MSG_DONTWAIT) == 0;
}

int warningsWith(const MessageLog &log, const QString &fragment)
{
    return log.warnings().filter(fragment).size();
}

} // namespace

// Each test has a listener of its own, so the log and the window hear of its limit.
void DescriptorsTest::initTestCase() {}

// Phones fill every place the descriptor limit leaves: the next one is closed at once,
// the window and the log learn it once, the phones in are served, and a phone gets in
// again once one has left.
void DescriptorsTest::fullServerServesItsPhonesAndLetsNewOnesInLater()
{
    PhoneServer server;
    MessageLog log;
    QSignalSpy full(&server.listener(), &ServerConnection::sigTooManyPhones);
    QSignalSpy again(&server.listener(), &ServerConnection::sigPhonesAcceptedAgain);
    const LoweredLimit limit(40);
    Phones phones = connectUntilTurnedAway(server.port());
    QVERIFY(phones.size() >= 2);
    PhoneClient alsoRefused;
    QVERIFY(!alsoRefused.connectTo(server.port()));

    QCOMPARE(full.count(), 1);
    QCOMPARE(full.at(0).at(0).toInt(), int(phones.size()));
    QCOMPARE(warningsWith(log, "Too many phones connected (limit "), 1);
    QVERIFY(allAnswer(phones));
    QVERIFY(again.isEmpty());

    phones.pop_back();
    QVERIFY(phoneGetsIn(server.port()));
    QCOMPARE(again.count(), 1);
    QVERIFY(allAnswer(phones));
}

// Something else of the process has used every descriptor, so accepting itself fails:
// the spare descriptor takes each waiting connection and closes it, and the listener
// accepts again once descriptors are back.
void DescriptorsTest::descriptorsUsedUpElsewhere()
{
    PhoneServer server;
    PhoneClient phone;
    QVERIFY(phone.connectTo(server.port()));
    QVERIFY(phone.login());
    MessageLog log;
    QSignalSpy full(&server.listener(), &ServerConnection::sigTooManyPhones);
    std::vector<int> waiting;
    std::vector<int> used;
    {
        const LoweredLimit limit(8);
        // Queued by the system, not yet accepted: the listener runs on this thread.
        for (int i = 0; i < 3; ++i)
            waiting.push_back(connectLoopback(server.port()));
        QVERIFY(std::find(waiting.begin(), waiting.end(), -1) == waiting.end());
        for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
            used.push_back(fd);
        QCOMPARE(errno, EMFILE);

        QTRY_VERIFY(std::all_of(waiting.begin(), waiting.end(), closedByServer));
        QCOMPARE(full.count(), 1);
        QCOMPARE(warningsWith(log, "Too many open files"), 1);
        QVERIFY(answers(phone));
        for (int fd : used)
            ::close(fd);
    }
    for (int fd : waiting)
        ::close(fd);
    QVERIFY(phoneGetsIn(server.port()));
    QVERIFY(answers(phone));
}

// One host may hold only so many connections that have not logged in; logging in frees
// its place, and other hosts are not affected.
void DescriptorsTest::waitingConnectionsPerAddress()
{
    // The phones kept waiting must not meet the first-request deadline on a slow machine.
    ConnectionTimings patient = PhoneServer::quickTimings();
    patient.firstRequestDeadline = std::chrono::minutes(10);
    PhoneServer server(phoneTestConfig(), patient);
    MessageLog log;
    QSignalSpy loggedIn(&server.listener(), &ServerConnection::sigConnected);
    Phones waiting;
    for (int i = 0; i < MyTcpServer::waitingPerAddress; ++i) {
        waiting.push_back(std::make_unique<PhoneClient>());
        QVERIFY(waiting.back()->connectTo(server.port()));
    }
    PhoneClient oneTooMany;
    QVERIFY(!oneTooMany.connectTo(server.port()));
    QCOMPARE(log.warnings(), QStringList("Closing a new connection from 127.0.0.1 at once: 32 "
                                         "connections from that address have not logged in"));

    QSslSocket otherHost;
    QVERIFY(encryptFrom("127.0.0.2", server.port(), otherHost));

    QVERIFY(waiting.front()->login());
    QTRY_COMPARE(loggedIn.count(), 1);
    PhoneClient nowWelcome;
    QVERIFY(nowWelcome.connectTo(server.port()));
    QVERIFY(answers(nowWelcome));
}

void DescriptorsTest::softLimitIsRaisedToTheHardOne()
{
    const rlimit saved = currentLimit();
    rlimit lowered = saved;
    lowered.rlim_cur = std::min<rlim_t>(256, saved.rlim_max);
    QVERIFY(::setrlimit(RLIMIT_NOFILE, &lowered) == 0);
    MessageLog log;
    QCOMPARE(raiseDescriptorLimit(), long(saved.rlim_max));
    QCOMPARE(currentLimit().rlim_cur, saved.rlim_max);
    QVERIFY(log.contains(QString("Open file limit: %1").arg(saved.rlim_max)));
    ::setrlimit(RLIMIT_NOFILE, &saved);
}

// The program inherits this process's limit, lowered, and raises it itself.
void DescriptorsTest::programRaisesItsLimitAtStart()
{
    ProgramRun run(R"({"media_port":0,"search_port":0})");
    run.process().setArguments({"--headless"});
    {
        const LoweredLimit limit(64);
        run.start();
    }
    QVERIFY(run.waitForLog(QString("Open file limit: %1\n").arg(currentLimit().rlim_max)));
    QVERIFY(run.terminate());
}

QTEST_MAIN(DescriptorsTest)
#include "tst_descriptors.moc"

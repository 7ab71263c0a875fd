// Load client for the phone listener: starts a copy of the real program, opens N TLS
// connections, logs each in with PC_GET_TOKEN, then runs PC_CHECK_ALIVE round trips on
// all of them for a fixed time and prints connections held, requests per second,
// latency percentiles, the server's memory and descriptors, and whether it still runs.
// The phones come from many loopback addresses, as a household's phones come from
// many hosts. With a third argument the server runs under that open file limit.
//
//   phone_load [connections=100] [seconds=10] [soft:hard, e.g. 1024:1024]

#include "BenchServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSslSocket>
#include <QTimer>

#include <algorithm>
#include <arpa/inet.h>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

const QByteArray aliveRequest("\x02\x00\x00\x00", 4);
const QByteArray tokenRequest("\x14\x00\x00\x00", 4);

constexpr int sourceAddresses = 200;

struct Phone
{
    std::unique_ptr<QSslSocket> socket = std::make_unique<QSslSocket>();
    QByteArray pending;
    bool loggedIn = false;
    bool turnedAway = false;
    qint64 sentAtNs = 0;
};

// A TCP connection to the server from 127.0.0.<2 + index % sourceAddresses>; -1 when
// the server refused it.
int connectFrom(int index, quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK + 1 + quint32(index % sourceAddresses));
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        std::perror("phone_load: bind");
        std::exit(1);
    }
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0)
        return fd;
    ::close(fd);
    return -1;
}

class LoadRun : public QObject
{
public:
    LoadRun(int count, int seconds, const QString &nofile) : count(count), seconds(seconds)
    {
        if (!nofile.isEmpty())
            server.limitDescriptors(nofile);
    }

    bool startServer()
    {
        if (!server.start())
            return false;
        baseRssKiB = server.statusKiB("VmRSS:");
        baseDescriptors = server.openDescriptors();
        return true;
    }

    void run()
    {
        clock.start();
        for (int i = 0; i < count; ++i)
            openPhone();
        QTimer::singleShot(60000, this, [this] { startRoundTrips(); });
        QCoreApplication::exec();
    }

private:
    void openPhone()
    {
        phones.push_back(std::make_unique<Phone>());
        Phone *phone = phones.back().get();
        phone->socket->setPeerVerifyMode(QSslSocket::VerifyNone);
        connect(phone->socket.get(), &QSslSocket::encrypted, this,
                [phone] { phone->socket->write(tokenRequest); });
        connect(phone->socket.get(), &QSslSocket::readyRead, this,
                [this, phone] { onData(*phone); });
        connect(phone->socket.get(), &QSslSocket::disconnected, this,
                [this, phone] { onEnded(*phone); });
        const int fd = connectFrom(int(phones.size()), server.port());
        if (fd < 0 || !phone->socket->setSocketDescriptor(fd))
            return onEnded(*phone);
        phone->socket->startClientEncryption();
    }

    // A phone the server closed before it could log in was turned away.
    void onEnded(Phone &phone)
    {
        if (phone.loggedIn || phone.turnedAway)
            return;
        phone.turnedAway = true;
        ++turnedAway;
        settle();
    }

    void settle()
    {
        if (loggedIn + turnedAway == count)
            startRoundTrips();
    }

    void onData(Phone &phone)
    {
        phone.pending += phone.socket->readAll();
        if (!phone.loggedIn) {
            if (phone.pending.size() < 12)
                return;
            phone.pending.remove(0, 12);
            phone.loggedIn = true;
            ++loggedIn;
            settle();
            return;
        }
        while (phone.pending.size() >= 4) {
            phone.pending.remove(0, 4);
            latenciesUs.push_back((clock.nsecsElapsed() - phone.sentAtNs) / 1000);
            sendAlive(phone);
        }
    }

    void sendAlive(Phone &phone)
    {
        if (finished)
            return;
        phone.sentAtNs = clock.nsecsElapsed();
        phone.socket->write(aliveRequest);
    }

    void startRoundTrips()
    {
        if (started)
            return;
        started = true;
        idleRssKiB = server.statusKiB("VmRSS:");
        idleDescriptors = server.openDescriptors();
        measureStartNs = clock.nsecsElapsed();
        for (auto &phone : phones)
            if (phone->loggedIn)
                sendAlive(*phone);
        QTimer::singleShot(seconds * 1000, this, [this] { report(); });
    }

    void report()
    {
        finished = true;
        const double elapsed = (clock.nsecsElapsed() - measureStartNs) / 1e9;
        std::sort(latenciesUs.begin(), latenciesUs.end());
        auto percentile = [this](double p) {
            return latenciesUs.empty() ? 0 : latenciesUs[size_t(p * (latenciesUs.size() - 1))];
        };
        // Held: logged in, and still connected at the end. A phone neither logged in nor
        // turned away sits in a queue the server no longer takes from.
        int held = 0;
        for (auto &phone : phones)
            held += phone->loggedIn && phone->socket->state() == QAbstractSocket::ConnectedState;
        std::printf("connections held: %d of %d (turned away %d, left waiting %d)\n", held, count,
                    turnedAway, count - loggedIn - turnedAway);
        std::printf("requests/s: %.0f\n", latenciesUs.size() / elapsed);
        std::printf("latency p50: %.2f ms, p99: %.2f ms\n", percentile(0.5) / 1000.0,
                    percentile(0.99) / 1000.0);
        std::printf("server RSS: start %lld KiB, idle with phones %lld KiB (%.2f MiB per "
                    "connection), peak %lld KiB\n",
                    baseRssKiB, idleRssKiB, (idleRssKiB - baseRssKiB) / 1024.0 / std::max(1, held),
                    server.statusKiB("VmHWM:"));
        std::printf("server descriptors: start %d, idle with phones %d (%.2f per connection)\n",
                    baseDescriptors, idleDescriptors,
                    double(idleDescriptors - baseDescriptors) / std::max(1, held));
        std::printf("server still running: %s\n",
                    server.running() ? "yes" : qPrintable("no, " + server.endText()));
        server.stop();
        QCoreApplication::quit();
    }

    int count;
    int seconds;
    BenchServer server;
    std::vector<std::unique_ptr<Phone>> phones;
    std::vector<qint64> latenciesUs;
    QElapsedTimer clock;
    qint64 measureStartNs = 0;
    qint64 baseRssKiB = 0;
    qint64 idleRssKiB = 0;
    int baseDescriptors = 0;
    int idleDescriptors = 0;
    int loggedIn = 0;
    int turnedAway = 0;
    bool started = false;
    bool finished = false;
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? QString(argv[1]).toInt() : 100;
    const int seconds = argc > 2 ? QString(argv[2]).toInt() : 10;
    LoadRun run(count, seconds, argc > 3 ? QString(argv[3]) : QString());
    if (!run.startServer()) {
        std::fprintf(stderr, "cannot start the server\n");
        return 1;
    }
    run.run();
    return 0;
}

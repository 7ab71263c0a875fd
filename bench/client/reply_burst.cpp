// Memory held for a phone that asks and does not read: starts a copy of the real
// program sharing one picture, logs one phone in, writes N PC_GET_PATH_ONE requests for
// that picture in one burst and reads nothing, while a second phone makes
// PC_CHECK_ALIVE round trips. Prints how much the server grew meanwhile and the second
// phone's latencies, then reads every reply of the burst and checks it.
//
//   reply_burst [requests=300] [megabytes=4] [seconds=5]

#include "BenchPhone.h"
#include "BenchServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSslSocket>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace BenchPhone;

namespace {

bool connectPhone(QSslSocket &phone, quint16 port)
{
    phone.setPeerVerifyMode(QSslSocket::VerifyNone);
    phone.connectToHostEncrypted("127.0.0.1", port);
    return phone.waitForEncrypted(10000);
}

// Logs in and returns the token's 8 bytes.
QByteArray login(QSslSocket &phone)
{
    phone.write(header(20, 0));
    return readExactly(phone, 12).mid(4);
}

QString makePicture(const QString &folder, int megabytes)
{
    QByteArray content(megabytes * 1024 * 1024, '\0');
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(content.data()),
                                          content.size() / 4);
    const QString path = folder + "/burst.jpg";
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(content);
    return path;
}

struct Latencies
{
    std::vector<qint64> us;
    double percentile(double p)
    {
        std::sort(us.begin(), us.end());
        return us.empty() ? 0 : us[size_t(p * (us.size() - 1))] / 1000.0;
    }
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int requests = argc > 1 ? QString(argv[1]).toInt() : 300;
    const int megabytes = argc > 2 ? QString(argv[2]).toInt() : 4;
    const int seconds = argc > 3 ? QString(argv[3]).toInt() : 5;
    // Not under /tmp, which the picture scan skips.
    QTemporaryDir pictures(QDir::homePath() + "/.tollivar-pictures-XXXXXX");
    const QByteArray path = makePicture(pictures.path(), megabytes).toUtf8();

    BenchServer server;
    QSslSocket burst;
    QSslSocket other;
    if (!server.start(QString(R"("search_folder":"%1")").arg(pictures.path())) ||
        !connectPhone(burst, server.port()) || !connectPhone(other, server.port())) {
        std::fprintf(stderr, "cannot start the server or connect\n");
        return 1;
    }
    const QByteArray token = login(burst);
    login(other);
    const qint64 startKiB = server.statusKiB("VmRSS:");

    burst.write((header(4, 8 + path.size()) + token + path).repeated(requests));
    burst.waitForBytesWritten(30000);
    Latencies latencies;
    qint64 peakKiB = startKiB;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < seconds * 1000) {
        const qint64 sentNs = clock.nsecsElapsed();
        other.write(header(2, 0));
        if (readExactly(other, 4).size() != 4)
            break;
        latencies.us.push_back((clock.nsecsElapsed() - sentNs) / 1000);
        peakKiB = std::max(peakKiB, server.statusKiB("VmRSS:"));
    }
    std::printf("server RSS: %lld KiB before the burst, peak %lld KiB during it: grew %.1f MiB "
                "(%d requests for a %d MB picture, unread)\n",
                startKiB, peakKiB, (peakKiB - startKiB) / 1024.0, requests, megabytes);
    std::printf("other phone meanwhile: %zu round trips in %d s, p50 %.2f ms, p99 %.2f ms\n",
                latencies.us.size(), seconds, latencies.percentile(0.5),
                latencies.percentile(0.99));

    const qint64 replySize = 4 + 10 + path.size() + qint64(megabytes) * 1024 * 1024;
    int whole = 0;
    for (int i = 0; i < requests; ++i)
        whole += readExactly(burst, replySize).size() == replySize;
    std::printf("burst phone then read %d of %d replies whole\n", whole, requests);
    return whole == requests ? 0 : 1;
}

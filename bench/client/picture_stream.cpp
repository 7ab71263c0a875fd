// Speed of the flat picture stream over TLS: starts a copy of the real program sharing
// a generated folder of pictures, logs in, asks for the picture count and pulls every
// picture with PC_GET_PATH_ONE, then prints MB/s.
//
//   picture_stream [pictures=200] [kilobytes per picture=1024]

#include "BenchPhone.h"
#include "BenchServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSslSocket>
#include <QTemporaryDir>

#include <cstdio>

using namespace BenchPhone;

namespace {

void makePictures(const QString &folder, int count, int kilobytes)
{
    QByteArray content(kilobytes * 1024, '\0');
    for (int i = 0; i < count; ++i) {
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(content.data()),
                                              content.size() / 4);
        QFile file(QString("%1/p%2.jpg").arg(folder).arg(i, 5, 10, QChar('0')));
        file.open(QIODevice::WriteOnly);
        file.write(content);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? QString(argv[1]).toInt() : 200;
    const int kilobytes = argc > 2 ? QString(argv[2]).toInt() : 1024;
    // Not under /tmp, which the picture scan skips.
    QTemporaryDir pictures(QDir::homePath() + "/.tollivar-pictures-XXXXXX");
    makePictures(pictures.path(), count, kilobytes);

    BenchServer server;
    if (!server.start(QString(R"("search_folder":"%1")").arg(pictures.path()))) {
        std::fprintf(stderr, "cannot start the server\n");
        return 1;
    }
    QSslSocket phone;
    phone.setPeerVerifyMode(QSslSocket::VerifyNone);
    phone.connectToHostEncrypted("127.0.0.1", server.port());
    if (!phone.waitForEncrypted(10000)) {
        std::fprintf(stderr, "cannot connect\n");
        return 1;
    }
    phone.write(header(20, 0));
    const QByteArray token = readReply(phone);
    phone.write(header(3, 0));
    const QByteArray listed = readReply(phone);

    QElapsedTimer timer;
    timer.start();
    qint64 bytes = 0;
    int received = 0;
    for (;;) {
        phone.write(header(4, 8) + token);
        const QByteArray reply = readReply(phone);
        if (reply.isEmpty())
            break;
        bytes += reply.size();
        ++received;
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    std::printf("listed %d pictures, received %d, %.1f MB in %.2f s: %.1f MB/s\n",
                listed.size() == 8 ? int(quint8(listed[7]) | quint8(listed[6]) << 8) : -1, received,
                bytes / 1e6, seconds, bytes / 1e6 / seconds);
    return 0;
}

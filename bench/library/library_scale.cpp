// The picture library at photographer scale, measured through the phone protocol on a
// copy of the real program (TOLLIVAR_BENCH_PROGRAM names another build, e.g. an older
// one), each figure paired with find over the same tree, run in turn:
//   - a second list with nothing changed, against find;
//   - `phones` phones asking for the list at once, until the last answer, against find;
//   - a forced rebuild (the shared folder's time moved on), against find;
//   - one status request of 65,535 entries, against find | sort;
//   - resident memory per picture: after the first list, less the same program's on an
//     empty folder; per phone: with `phones` phones that listed and reported pictures,
//     less before they connected.
// "find" is find TREE -printf '%T@ %p\n' | sort -rn, as bench_media runs it.
//
//   library_scale TREE [phones=40] [rounds=5]
//
// TREE comes from make_library_tree and must not lie under /tmp, which the walk skips.

#include "BenchPhone.h"
#include "BenchServer.h"
#include "LoadAverage.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QtEndian>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

using namespace BenchPhone;

namespace {

constexpr quint8 pathList = 3;
constexpr quint8 imageStatus = 5;
constexpr quint8 token = 20;
constexpr int statusEntries = 65535;
constexpr int reportedPerPhone = 32;
// A status request the old code answers in minutes is given up after this.
constexpr int statusPatienceMs = 60000;

void say(const char *format, double a = 0, double b = 0, double c = 0)
{
    std::printf(format, a, b, c);
    std::fflush(stdout);
}

double seconds(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e9;
}

double findSort(const QString &tree)
{
    return seconds([&] {
        QProcess::execute("sh",
                          {"-c", "find \"$0\" -printf '%T@ %p\\n' | sort -rn > /dev/null", tree});
    });
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

class Phone
{
public:
    bool connect(quint16 port)
    {
        socket.setPeerVerifyMode(QSslSocket::VerifyNone);
        socket.connectToHostEncrypted("127.0.0.1", port);
        if (!socket.waitForEncrypted(30000))
            return false;
        send(token);
        const QByteArray reply = readReply(socket);
        if (reply.size() != 8)
            return false;
        tokenBytes = reply;
        return true;
    }

    void send(quint8 type, const QByteArray &payload = QByteArray())
    {
        socket.write(header(type, payload.size()) + payload);
        socket.flush();
    }

    // The number of pictures a list request answers.
    qint64 list()
    {
        send(pathList);
        return count(readReply(socket));
    }

    static qint64 count(const QByteArray &reply)
    {
        return reply.size() == 8 ? qint64(qFromBigEndian<quint64>(reply.constData())) : -1;
    }

    // Reports `entries` (absolute paths and bare names) as held, newer than any file;
    // false when no whole reply came within `patienceMs`.
    bool report(const QByteArray &entries, int count, int patienceMs)
    {
        QByteArray payload = tokenBytes;
        payload.append(char(count >> 8)).append(char(count & 0xff)).append(entries);
        send(imageStatus, payload);
        QDeadlineTimer deadline(patienceMs);
        const qint64 wanted = 4 + 2 + count;
        QByteArray reply;
        while (reply.size() < wanted && !deadline.hasExpired()) {
            if (socket.bytesAvailable() == 0 &&
                !socket.waitForReadyRead(int(deadline.remainingTime())))
                break;
            reply += socket.read(wanted - reply.size());
        }
        return reply.size() == wanted;
    }

    QSslSocket socket;

private:
    QByteArray tokenBytes;
};

// Status entries for pictures of the tree as a phone sends them: the first of each
// folder by its absolute path, the others by name alone.
QByteArray statusRequest(const QStringList &pictures)
{
    QByteArray entries;
    QString folder;
    for (const QString &path : pictures) {
        const QFileInfo info(path);
        const QByteArray name = (info.path() == folder ? info.fileName() : path).toUtf8();
        folder = info.path();
        entries.append(8, char(0xff));
        entries.append(char(name.size() >> 8)).append(char(name.size() & 0xff)).append(name);
    }
    return entries;
}

QStringList somePictures(const QString &tree, int count)
{
    QStringList pictures;
    QDirIterator it(tree, {"*.jpg"}, QDir::Files, QDirIterator::Subdirectories);
    while (pictures.size() < count && it.hasNext())
        pictures << it.next();
    return pictures;
}

void touch(const QString &path)
{
    ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), nullptr, 0);
}

qint64 rssKiB(const BenchServer &server)
{
    return server.statusKiB("VmRSS:");
}

bool startServer(BenchServer &server, const QString &folder)
{
    return server.start(QString(R"("search_folder":"%1")").arg(folder));
}

// The program's resident memory after listing an empty folder.
std::optional<qint64> emptyFolderRss()
{
    QTemporaryDir empty(QDir::homePath() + "/.tollivar-bench-empty-XXXXXX");
    BenchServer server;
    Phone phone;
    if (!startServer(server, empty.path()) || !phone.connect(server.port()) || phone.list() != 0)
        return std::nullopt;
    return rssKiB(server);
}

// Phones that connect, list and report pictures of their own (taken in turn from
// `pictures`): what they cost the server, in KiB each.
double perPhoneKiB(const BenchServer &server, int count, const QStringList &pictures)
{
    const qint64 before = rssKiB(server);
    std::vector<std::unique_ptr<Phone>> phones;
    for (int i = 0; i < count; ++i) {
        phones.push_back(std::make_unique<Phone>());
        const QStringList own =
            pictures.mid((i * reportedPerPhone) % pictures.size(), reportedPerPhone);
        if (!phones.back()->connect(server.port()) || phones.back()->list() < 0 ||
            !phones.back()->report(statusRequest(own), own.size(), statusPatienceMs * 10))
            return -1;
    }
    return double(rssKiB(server) - before) / count;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s TREE [phones] [rounds]\n", argv[0]);
        return 2;
    }
    const QString tree = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    const int phoneCount = argc > 2 ? QString(argv[2]).toInt() : 40;
    const int rounds = argc > 3 ? QString(argv[3]).toInt() : 5;
    const QStringList reported = somePictures(tree, statusEntries);

    const std::optional<qint64> emptyRss = emptyFolderRss();
    BenchServer server;
    Phone first;
    if (reported.isEmpty() || !emptyRss || !startServer(server, tree) ||
        !first.connect(server.port())) {
        std::fprintf(stderr, "cannot start the server\n");
        return 1;
    }
    const qint64 pictures = first.list();
    const qint64 listedRss = rssKiB(server);
    say("pictures: %.0f; memory per picture: %.1f bytes (RSS %.0f KiB after the first list",
        double(pictures), (listedRss - *emptyRss) * 1024.0 / std::max<qint64>(1, pictures),
        double(listedRss));
    say(", %.0f KiB on an empty folder)\n", double(*emptyRss));

    std::vector<std::unique_ptr<Phone>> phones;
    for (int i = 0; i < phoneCount; ++i) {
        phones.push_back(std::make_unique<Phone>());
        if (!phones.back()->connect(server.port())) {
            std::fprintf(stderr, "phone %d cannot connect\n", i);
            return 1;
        }
    }
    std::printf("load average before the rounds: %s\n", loadAverage().constData());
    std::vector<double> finds, second, together, rebuild;
    for (int round = 0; round < rounds; ++round) {
        const double find = findSort(tree);
        finds.push_back(find);
        second.push_back(seconds([&] { first.list(); }) / find);
        together.push_back(seconds([&] {
                               for (auto &phone : phones)
                                   phone->send(pathList);
                               for (auto &phone : phones)
                                   Phone::count(readReply(phone->socket));
                           }) /
                           find);
        touch(tree);
        rebuild.push_back(seconds([&] { first.list(); }) / find);
    }
    say("find | sort: %.2f s (median of %.0f rounds)\n", median(finds), double(rounds));
    say("second list, nothing changed: %.4f x find\n", median(second));
    say("%.0f phones asking at once, last answer: %.3f x find\n", double(phoneCount),
        median(together));
    say("forced rebuild: %.3f x find (rounds from %.3f to %.3f)\n", median(rebuild),
        *std::min_element(rebuild.begin(), rebuild.end()),
        *std::max_element(rebuild.begin(), rebuild.end()));
    std::printf("load average after the rounds: %s\n", loadAverage().constData());
    say("memory per phone that listed and reported %.0f pictures: %.0f KiB\n", reportedPerPhone,
        perPhoneKiB(server, phoneCount, reported));

    // Last, as the old code may still be busy with it when the phone gives up.
    const QByteArray request = statusRequest(reported);
    std::vector<double> status;
    for (int round = 0; round < rounds; ++round) {
        first.list();
        const double find = findSort(tree);
        bool answered = false;
        const double took =
            seconds([&] { answered = first.report(request, reported.size(), statusPatienceMs); });
        if (!answered) {
            say("one status request of %.0f entries: no reply within %.0f s\n",
                double(reported.size()), statusPatienceMs / 1000.0);
            return 0;
        }
        status.push_back(took / find);
    }
    say("one status request of %.0f entries: %.3f x find | sort\n", double(reported.size()),
        median(status));
    return 0;
}

// Writes the fuzzer's seed corpus: one file per phone session, each a run of valid
// requests (plus a few refused ones), into the folder given as the only argument.

#include "FuzzSession.h"

#include <QDir>
#include <QFile>

#include <cstdio>
#include <utility>
#include <vector>

using namespace FuzzSession;

namespace {

// One image-status entry: an eight-byte time, a two-byte name length, then the name.
QByteArray statusEntry(quint64 time, const QByteArray &name)
{
    return u64(time) + u16(quint16(name.size())) + name;
}

std::vector<std::pair<const char *, QByteArray>> seeds()
{
    const QByteArray share = sharedFolder().toUtf8();
    // Laid out like credentials(), a length byte and name then a length byte and a second field,
    // but for an account that is not the configured one and with "no" where the digest goes.
    const QByteArray stranger = QByteArray("\x03"
                                           "eve\x02"
                                           "no",
                                           7);
    // Sends credentials, then six token-only requests of type 4, so one seed drives several
    // replies within one session.
    QByteArray stream = message(3, credentials());
    for (int i = 0; i < 6; ++i)
        stream += message(4, withToken());
    // A count of 4 followed by entries mixing full paths, a bare name, a missing file, and the
    // largest and smallest times.
    const QByteArray statuses = u16(4) + statusEntry(~0ull, share + "/a.png") +
                                statusEntry(0, "b.jpg") + statusEntry(0, "gone.png") +
                                statusEntry(1, share + "/sub/c.png");
    // The large-status seed's header announces 0x100000 = 1048576 payload bytes, but only 10
    // follow, so the input ends long before the announced payload.
    return {
        {"alive", message(2) + message(2, "x")},
        {"identity", message(100) + message(100, "Pixel 7")},
        {"login", message(20, credentials()) + message(2)},
        {"login-refused", message(20, stranger)},
        {"current-path", message(9, credentials()) + message(9, stranger)},
        {"picture-stream", stream},
        {"picture-by-path", message(4, withToken(share + "/a.png")) +
                                message(4, withToken(share + "/notes.txt")) +
                                message(4, withToken("/etc/hostname"))},
        {"folder-listing", message(10, withToken(share)) + message(10, withToken()) +
                               message(10, withToken(share + "/sub"))},
        {"thumbnails", message(7, withToken(share + "/b.jpg")) +
                           message(7, withToken(share + "/sub/deeper/d.bmp")) +
                           message(7, withToken(share + "/missing.png"))},
        {"modified-time", message(6, share + "/a.png") + message(6, "a.png")},
        {"image-status", message(5, withToken(statuses)) + message(5, withToken(u16(0)))},
        {"search", message(30, withToken("holiday pictures"))},
        {"wrong-token", message(4, u64(1))},
        {"ignored-types", message(8, "abc") + message(200) + message(2)},
        {"large-status", QByteArray("\x05\x10\x00\x00", 4) + withToken(u16(1))},
    };
}

} // namespace

int main(int argc, char *argv[])
{
    // Exits with 2 on wrong usage and with 1 when a seed file cannot be written in full.
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_fuzz_corpus FOLDER\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    // Creates the target folder if needed; seed files already there with the same name are
    // overwritten.
    folder.mkpath(".");
    for (const auto &[name, bytes] : seeds()) {
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return 1;
    }
    return 0;
}

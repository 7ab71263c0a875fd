// Thumbnails of HEIC, AVIF and WebP photos as a phone gets them from a copy of the real
// program over TLS, paired run by run with vipsthumbnail on one thread making the same
// thumbnails. Each run asks for every photo of one format through a new folder of links,
// so that the thumbnail cache is always cold; the phone's time runs from its first
// request to its last reply. Prints, per format, the median times, the median of the
// pairs' speed ratios (vipsthumbnail's time over ours: above 1, ours is faster) and the
// PNG bytes each side wrote.
//
//   modern_thumbs [photos per format=8] [pairs=5] [folder of JPEG photos]
//
// Without a folder, photo-like JPEGs of 4000x3000 (every fourth one 3000x4000) are
// made. The photos are encoded once, in 4:2:0 as phones store them, with heif-enc
// (libheif-examples), avifenc (libavif-bin) and cwebp (webp), under $TOLLIVAR_BENCH_DIR
// (default ~/.cache/tollivar-bench-modern; never under /tmp, which the picture walk
// skips); use another one for another set of photos. vipsthumbnail comes with
// libvips-tools. Set TOLLIVAR_BENCH_PROGRAM=/path/to/tollivar to measure another build,
// TOLLIVAR_BENCH_FORMATS=webp (or heic,avif, ...) to measure only some formats.

#include "BenchPhone.h"
#include "BenchPhotos.h"
#include "BenchServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSslSocket>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace BenchPhone;

namespace {

constexpr quint8 thumbnailRequest = 7;
constexpr quint8 tokenRequest = 20;

struct Format
{
    QString suffix;
    QString encoder;
    QStringList options;      // before the source and the output
    QStringList outputOption; // before the output
};

const std::vector<Format> formats = {
    {"heic", "heif-enc", {"-q", "50", "-p", "chroma=420"}, {"-o"}},
    {"avif", "avifenc", {"-s", "6", "-y", "420"}, {}},
    {"webp", "cwebp", {"-quiet", "-q", "80"}, {"-o"}},
};

struct Run
{
    double seconds = 0;
    qint64 pngBytes = 0;
};

bool runQuietly(const QString &program, const QStringList &arguments,
                const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, arguments);
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// The JPEG photos to encode: the first count of folder, or made the first time.
QStringList sourcesOf(const QString &folder, const QString &work, int count)
{
    if (!folder.isEmpty()) {
        QStringList sources;
        for (const QFileInfo &jpeg : QDir(folder).entryInfoList({"*.jpg"}, QDir::Files, QDir::Name))
            sources.append(jpeg.filePath());
        return sources.mid(0, count);
    }
    QDir().mkpath(work + "/sources");
    QStringList sources;
    for (int i = 0; i < count; ++i) {
        sources.append(
            QStringLiteral("%1/sources/photo-%2.jpg").arg(work).arg(i, 2, 10, QLatin1Char('0')));
        if (!QFile::exists(sources.last()))
            makePhoto(sources.last(), i, i % 4 == 3 ? QSize(3000, 4000) : QSize(4000, 3000));
    }
    return sources;
}

// The photos of one format, encoded from the sources the first time.
QStringList photosOf(const Format &format, const QString &work, const QStringList &sources)
{
    QDir().mkpath(work + "/" + format.suffix);
    QStringList photos;
    for (const QString &source : sources) {
        const QString photo = QStringLiteral("%1/%2/%3.%2")
                                  .arg(work, format.suffix, QFileInfo(source).completeBaseName());
        if (!QFile::exists(photo)) {
            std::printf("making %s\n", qPrintable(photo));
            std::fflush(stdout);
            if (!runQuietly(format.encoder, format.options + QStringList{source} +
                                                format.outputOption + QStringList{photo}))
                return {};
        }
        photos.append(photo);
    }
    return photos;
}

// One phone asks for the thumbnail of every photo through a new folder of links.
Run phoneRun(quint16 port, const QString &share, const QStringList &photos)
{
    static int runs = 0;
    const QString folder = QStringLiteral("%1/run-%2").arg(share).arg(++runs);
    QDir().mkpath(folder);
    QStringList links;
    for (const QString &photo : photos) {
        links.append(folder + "/" + QFileInfo(photo).fileName());
        QFile::link(photo, links.last());
    }
    QSslSocket phone;
    phone.setPeerVerifyMode(QSslSocket::VerifyNone);
    phone.connectToHostEncrypted("127.0.0.1", port);
    Run run{-1, 0};
    if (phone.waitForEncrypted(10000)) {
        phone.write(header(tokenRequest, 0));
        const QByteArray token = readReply(phone);
        QElapsedTimer timer;
        timer.start();
        bool allPng = true;
        for (const QString &link : links) {
            const QByteArray path = link.toUtf8();
            phone.write(header(thumbnailRequest, 8 + path.size()) + token + path);
            const QByteArray png = readReply(phone);
            allPng = allPng && png.startsWith("\x89PNG");
            run.pngBytes += png.size();
        }
        run.seconds = allPng ? timer.nsecsElapsed() / 1e9 : -1;
    }
    QDir(folder).removeRecursively();
    return run;
}

// vipsthumbnail on one thread makes the same thumbnails.
Run vipsRun(const QString &work, const QStringList &photos)
{
    const QString out = work + "/vips-out";
    QDir(out).removeRecursively();
    QDir().mkpath(out);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("VIPS_CONCURRENCY", "1");
    QElapsedTimer timer;
    timer.start();
    const bool done =
        runQuietly("vipsthumbnail",
                   QStringList{"--size", "512x512", "-o", out + "/%s.png"} + photos, environment);
    Run run{done ? timer.nsecsElapsed() / 1e9 : -1, 0};
    for (const QFileInfo &png : QDir(out).entryInfoList({"*.png"}, QDir::Files))
        run.pngBytes += png.size();
    return run;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

bool benchFormat(const Format &format, const QString &work, quint16 port,
                 const QStringList &sources, int pairs)
{
    const QStringList photos = photosOf(format, work, sources);
    if (photos.isEmpty()) {
        std::printf("%s: cannot make the photos with %s\n", qPrintable(format.suffix),
                    qPrintable(format.encoder));
        return false;
    }
    std::vector<double> ours, theirs, ratios;
    Run lastOurs, lastTheirs;
    for (int pair = -1; pair < pairs; ++pair) { // pair -1 warms the page cache up
        lastOurs = phoneRun(port, work + "/share", photos);
        lastTheirs = vipsRun(work, photos);
        if (lastOurs.seconds <= 0 || lastTheirs.seconds <= 0) {
            std::printf("%s: a run failed (ours %.3f s, vipsthumbnail %.3f s)\n",
                        qPrintable(format.suffix), lastOurs.seconds, lastTheirs.seconds);
            return false;
        }
        if (pair < 0)
            continue;
        ours.push_back(lastOurs.seconds);
        theirs.push_back(lastTheirs.seconds);
        ratios.push_back(lastTheirs.seconds / lastOurs.seconds);
    }
    std::printf("%s: %d photos, Tollivar %.3f s, vipsthumbnail (one thread) %.3f s, speed ratio "
                "%.2f (min %.2f, max %.2f, %d pairs); PNG bytes %lld vs %lld\n",
                qPrintable(format.suffix), int(photos.size()), median(ours), median(theirs),
                median(ratios), *std::min_element(ratios.begin(), ratios.end()),
                *std::max_element(ratios.begin(), ratios.end()), pairs,
                static_cast<long long>(lastOurs.pngBytes),
                static_cast<long long>(lastTheirs.pngBytes));
    std::fflush(stdout);
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int count = std::max(1, app.arguments().value(1, "8").toInt());
    const int pairs = std::max(1, app.arguments().value(2, "5").toInt());
    const QString work = qEnvironmentVariable("TOLLIVAR_BENCH_DIR",
                                              QDir::homePath() + "/.cache/tollivar-bench-modern");
    const QStringList sources = sourcesOf(app.arguments().value(3), work, count);
    if (sources.isEmpty()) {
        std::fprintf(stderr, "no JPEG photos\n");
        return 1;
    }
    QDir().mkpath(work + "/share");
    BenchServer server;
    if (!server.start(
            QString(R"("search_folder":"%1","modern_pictures":true)").arg(work + "/share"))) {
        std::fprintf(stderr, "cannot start the server\n");
        return 1;
    }
    const QStringList chosen =
        qEnvironmentVariable("TOLLIVAR_BENCH_FORMATS", "heic,avif,webp").split(',');
    bool ok = true;
    for (const Format &format : formats) {
        if (chosen.contains(format.suffix))
            ok = benchFormat(format, work, server.port(), sources, pairs) && ok;
    }
    return ok ? 0 : 1;
}

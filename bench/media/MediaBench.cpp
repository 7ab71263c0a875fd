// Measures the media library against common command-line tools:
//   1. building the picture list (walkPictures) of a 50,000-file tree against
//      find -printf '%T@ %p\n' | sort -rn on the same tree;
//   2. checkFolderChange on that unchanged tree against the build;
//   3. thumbnails per second of 60 large JPEG photos against vipsthumbnail and
//      ImageMagick's convert -thumbnail 512x512, where installed.
// Build: cmake -DCMAKE_BUILD_TYPE=Release -DTOLLIVAR_BENCHMARKS=ON, target bench_media
// (vipsthumbnail comes with the Debian package libvips-tools).
// Usage: build/bench/bench_media [work folder]; the folder defaults to one inside the
// build tree (never /tmp, which the walk skips). Generated files are kept for later runs.

#include "BenchPhotos.h"
#include "media/FolderChange.h"
#include "media/ImageUtils.h"
#include "media/NamePatterns.h"
#include "media/PictureWalk.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QStandardPaths>
#include <QTextStream>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int albums = 50;
constexpr int eventsPerAlbum = 10;
// The tree is rebuilt only when the marker in main is missing, so changing these sizes needs that
// marker removed.
constexpr int filesPerEvent = 100; // 50 x 10 x 100 = 50,000 files
constexpr int photoCount = 60;
constexpr int rounds = 5;
// Landscape 4:3, so the 512x384 naive thumbnail keeps the photos' shape.
const QSize photoSize(4000, 3000);

void report(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

// Median wall time in milliseconds of rounds runs of work, after one warm-up run.
double medianMs(const std::function<void()> &work)
{
    // The warm-up run fills the page cache and is not timed.
    work();
    QVector<double> times;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.append(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    // With five sorted rounds this is the third, so one slow outlier at either end does not move
    // the result.
    return times[rounds / 2];
}

void setModifiedSeconds(const QByteArray &path, qint64 seconds)
{
    // Whole seconds only: both access and modification times get the same value, with zero
    // nanoseconds.
    const timespec times[2] = {{time_t(seconds), 0}, {time_t(seconds), 0}};
    ::utimensat(AT_FDCWD, path.constData(), times, 0);
}

// Albums of events of pictures (and some documents), dated at random over ten years;
// folders are dated last so that the tree counts as unchanged since any later build.
void makeTree(const QString &root)
{
    // A fixed seed makes every run build the same names and dates.
    std::mt19937 random(7);
    std::uniform_int_distribution<qint64> date(1400000000, 1700000000);
    // Picked by f % 8, so in each event one file in eight is a .txt document and the picture
    // suffixes vary in spelling and case.
    const char *suffixes[] = {".jpg", ".jpg", ".jpg", ".jpg", ".png", ".JPG", ".jpeg", ".txt"};
    // Root comes first but is dated with the rest after every file exists.
    QStringList folders{root};
    for (int a = 0; a < albums; ++a) {
        const QString album =
            QStringLiteral("%1/album-%2").arg(root).arg(a, 2, 10, QLatin1Char('0'));
        folders.append(album);
        for (int e = 0; e < eventsPerAlbum; ++e) {
            const QString event = QStringLiteral("%1/event-%2").arg(album).arg(e);
            QDir().mkpath(event);
            folders.append(event);
            for (int f = 0; f < filesPerEvent; ++f) {
                const QByteArray path = QFile::encodeName(QStringLiteral("%1/IMG_%2%3")
                                                              .arg(event)
                                                              .arg(f, 4, 10, QLatin1Char('0'))
                                                              .arg(suffixes[f % 8]));
                ::close(::open(path.constData(), O_WRONLY | O_CREAT, 0644));
                setModifiedSeconds(path, date(random));
            }
        }
    }
    // Creating an entry updates its folder's modification time, so folders dated earlier would be
    // reset; dating them after all files and subfolders exist keeps the tree unchanged for later
    // checks.
    for (const QString &folder : folders)
        setModifiedSeconds(QFile::encodeName(folder), date(random));
}

// The root goes to the shell as $0 rather than being pasted into the command, so a path with
// spaces or quotes stays one argument.
double findSortMs(const QString &root)
{
    return medianMs([&] {
        QProcess::execute("sh",
                          {"-c", "find \"$0\" -printf '%T@ %p\\n' | sort -rn > /dev/null", root});
    });
}

void benchWalk(const QString &root)
{
    const std::atomic<bool> running{false};
    std::shared_ptr<const PictureSnapshot> list;
    // Each round replaces list, so the check below uses the snapshot of the last round.
    const double build =
        medianMs([&] { list = walkPictures(root, pictureNameFilters(false), FolderReader::read, running); });
    // find also lists folders and the non-picture files, so it sorts more lines than the walk
    // returns.
    const double find = findSortMs(root);
    report(QStringLiteral("walk: walkPictures %1 ms for %2 pictures; find | sort -rn %3 ms; "
                          "ratio %4 (target <= 1.5)")
               .arg(build, 0, 'f', 1)
               .arg(list->size())
               .arg(find, 0, 'f', 1)
               .arg(build / find, 0, 'f', 2));

    bool changed = false;
    // The tree is unchanged since the build, so the expected answer is no; yes points at dating or
    // walk trouble.
    const double check = medianMs([&] { changed = checkFolderChange(*list); });
    report(QStringLiteral("check: checkFolderChange %1 ms (found a change: %2); %3 of the build "
                          "(target < 0.25)")
               .arg(check, 0, 'f', 2)
               .arg(changed ? "yes" : "no")
               .arg(check / build, 0, 'f', 3));
}

QStringList makePhotos(const QString &folder)
{
    QDir().mkpath(folder);
    QStringList photos;
    for (int i = 0; i < photoCount; ++i) {
        const QString path =
            QStringLiteral("%1/photo-%2.jpg").arg(folder).arg(i, 2, 10, QLatin1Char('0'));
        // Existing photos are kept, so the slow 4000x3000 encoding happens only on the first run
        // in a work folder.
        if (!QFile::exists(path))
            makePhoto(path, i, photoSize);
        photos.append(path);
    }
    return photos;
}

// One timed run with no warm-up; the rate is photoCount over seconds, e.g. 60 photos in 12 s gives
// 5 photos/s, so work must handle all the photos.
double perSecond(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return photoCount / (timer.nsecsElapsed() / 1e9);
}

// The same thumbnails the naive way: full decode, then one smooth scale.
void fullDecodeThumbnail(const QString &path)
{
    QImageReader reader(path);
    // Applies the file's orientation tag before scaling.
    reader.setAutoTransform(true);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Encoding to PNG into memory counts the cost of making a thumbnail without the disk write.
    reader.read()
        .scaled(512, 384, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .save(&buffer, "PNG");
}

void runTool(const QString &program, const QStringList &arguments, const QStringList &environment)
{
    QProcess process;
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    for (const QString &variable : environment)
        variables.insert(variable.section('=', 0, 0), variable.section('=', 1));
    process.setProcessEnvironment(variables);
    // The tool's errors reach the terminal.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, arguments);
    // No timeout: a hanging tool stalls the benchmark.
    process.waitForFinished(-1);
}

void benchTool(const QString &name, const QStringList &environment,
               const std::function<void(const QString &program, const QStringList &env)> &run)
{
    // Searches PATH; a missing tool is reported and skipped rather than failing the run.
    const QString program = QStandardPaths::findExecutable(name);
    if (program.isEmpty()) {
        report(QStringLiteral("thumbnails: %1 not installed").arg(name));
        return;
    }
    const double rate = perSecond([&] { run(program, environment); });
    report(QStringLiteral("thumbnails: %1%2 %3 photos/s")
               .arg(name, environment.isEmpty() ? QString() : " (" + environment.join(' ') + ")")
               .arg(rate, 0, 'f', 2));
}

void benchThumbnails(const QString &work)
{
    const QStringList photos = makePhotos(work + "/photos");
    const QString out = work + "/thumbnails";
    // Old thumbnails are removed so every tool writes its files fresh.
    QDir(out).removeRecursively();
    QDir().mkpath(out);
    const double ours = perSecond([&] {
        QByteArray bytes;
        for (const QString &photo : photos)
            ImageUtils::loadThumbnail(photo, bytes, false);
    });
    report(QStringLiteral("thumbnails: ImageUtils::loadThumbnail (one thread) %1 photos/s")
               .arg(ours, 0, 'f', 2));
    const double naive = perSecond([&] {
        for (const QString &photo : photos)
            fullDecodeThumbnail(photo);
    });
    report(QStringLiteral("thumbnails: full decode + scale in Qt (one thread) %1 photos/s")
               .arg(naive, 0, 'f', 2));

    const auto vips = [&](const QString &program, const QStringList &env) {
        // One vipsthumbnail process handles all the photos, so its start-up is paid once.
        runTool(program, QStringList{"-s", "512x512", "-o", out + "/%s-vips.png"} + photos, env);
    };
    const auto convert = [&](const QString &program, const QStringList &env) {
        // convert starts once per photo, so process start-up counts sixty times in its rate.
        for (const QString &photo : photos)
            runTool(program,
                    {photo, "-thumbnail", "512x512",
                     out + "/" + QFileInfo(photo).baseName() + "-im.png"},
                    env);
    };
    // Each tool runs first limited to one thread, comparable with the single-threaded Qt figures,
    // then with its default threading.
    for (const QStringList &env : {QStringList{"VIPS_CONCURRENCY=1"}, QStringList{}})
        benchTool("vipsthumbnail", env, vips);
    for (const QStringList &env : {QStringList{"MAGICK_THREAD_LIMIT=1"}, QStringList{}})
        benchTool("convert", env, convert);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // BENCH_MEDIA_DIR is fixed when the program is built.
    const QString work = app.arguments().value(1, QStringLiteral(BENCH_MEDIA_DIR));
    const QString tree = work + "/tree";
    const QString treeMade = work + "/tree-made";
    // Any partial tree from an interrupted run is removed before building again.
    if (!QFile::exists(treeMade)) {
        QDir(tree).removeRecursively();
        report("making the 50,000-file tree in " + tree);
        makeTree(tree);
        // The marker is written only after the whole tree exists, so an interrupted build is
        // redone next time.
        QFile(treeMade).open(QIODevice::WriteOnly);
    }
    benchWalk(tree);
    benchThumbnails(work);
    return 0;
}

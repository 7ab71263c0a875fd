/*
 * Tests the folder walk, the one-folder listing, the rule for entering sub-folders, the
 * picture-name switch and the modified-time lookup against real trees made in scratch folders.
 * Each data slot names rows that its test function fetches. The test then builds the tree with
 * makeTree and compares absolute paths, made with underFolder, against the expected ones. In a
 * tree entry, "@n" gives a modified time n seconds after fixtureBaseSeconds, an entry without it
 * gets the base time itself, "-> target" makes a link, and a trailing "/" makes a folder.
 */
#include "media/FolderReader.h"
#include "media/ListFolder.h"
#include "media/NamePatterns.h"
#include "media/PictureWalk.h"
#include "tests/common/MediaFixtures.h"
#include "tests/common/TestDirs.h"

#include <QDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Walks and listings of real folders made in a scratch folder.
class PathCacheTest : public QObject
{
    Q_OBJECT
private slots:
    void scanOrderAndFilters_data();
    void scanOrderAndFilters();
    void scanUndecodableNames();
    void scanRefusesStartFolder_data();
    void scanRefusesStartFolder();
    void scanStartingInsideSystemFolder();
    void descentRule_data();
    void descentRule();
    void listFolderOrderAndTypes_data();
    void listFolderOrderAndTypes();
    void listFolderKeepsSystemFolders();
    void modernPicturesSwitch_data();
    void modernPicturesSwitch();
    void modifiedTime_data();
    void modifiedTime();
};

void PathCacheTest::scanOrderAndFilters_data()
{
    // The tree is made in a scratch folder, the walk starts at its folder F, and the
    // expected paths are relative to the scratch folder.
    QTest::addColumn<QStringList>("tree");
    QTest::addColumn<QStringList>("expected");

    // b.JPG@2 is newer than a.png@1, so it comes first, and a folder's own files come before its
    // sub-folders, so s/c.jpeg is last.
    QTest::newRow("newest first, then sub-folders")
        << QStringList{"F/a.png@1", "F/b.JPG@2", "F/s/c.jpeg"}
        << QStringList{"F/b.JPG", "F/a.png", "F/s/c.jpeg"};
    // new/@2 is newer than old/@1, so the whole new branch, down to deep/d.bmp, is walked before
    // old. z.png in F itself still comes first.
    QTest::newRow("depth-first pre-order")
        << QStringList{"F/z.png",  "F/new/n.png", "F/new/deep/d.bmp",
                       "F/new/@2", "F/old/o.jpg", "F/old/@1"}
        << QStringList{"F/z.png", "F/new/n.png", "F/new/deep/d.bmp", "F/old/o.jpg"};
    // Only png, jpg, jpeg and bmp names match, in any case. The survivors are ordered newest
    // first: photo@7, y@5, X@4.
    QTest::newRow("name filters") << QStringList{"F/x.gif@1",       "F/x.png.bak@2",
                                                 "F/.hidden.png@3", "F/X.PNG@4",
                                                 "F/y.bmp@5",       "F/notes.txt@6",
                                                 "F/photo.JpEg@7",  "F/png@8"}
                                  << QStringList{"F/photo.JpEg", "F/y.bmp", "F/X.PNG"};
    // Folders whose names end in a dot, and hidden folders, are not entered.
    QTest::newRow("folders not walked")
        << QStringList{"F/Holiday./h.png", "F/.cache/c.png", "F/kept/k.png"}
        << QStringList{"F/kept/k.png"};
    // A link to a file is listed under the link's own name, and a broken link is dropped. The
    // folder link is walked, and its picture is listed under the link's path, not under O.
    QTest::newRow("links") << QStringList{"F/a.png", "F/to-file.png -> a.png",
                                          "F/broken.png -> gone.png", "O/o.png",
                                          "F/to-folder -> ../O"}
                           << QStringList{"F/a.png", "F/to-file.png", "F/to-folder/o.png"};
    // "up" points back to F and "top" to the scratch folder above it, so neither is entered again.
    QTest::newRow("link cycle") << QStringList{"F/a.png", "F/s/b.png", "F/s/up -> ..",
                                               "F/s/t/top -> ../../.."}
                                << QStringList{"F/a.png", "F/s/b.png"};
    // With equal times, files are ordered by name, and so are sub-folders (s before t).
    QTest::newRow("equal times by name")
        << QStringList{"F/b.png", "F/c.png", "F/a.png", "F/t/t.png", "F/s/s.png"}
        << QStringList{"F/a.png", "F/b.png", "F/c.png", "F/s/s.png", "F/t/t.png"};
    // QString's order, not the UTF-8 bytes': U+1F600 before U+FF01.
    QTest::newRow("equal times by name, beyond ASCII")
        << QStringList{QString::fromUtf8("F/\xef\xbc\x81.png"),
                       QString::fromUtf8("F/\xf0\x9f\x98\x80.png"),
                       QString::fromUtf8("F/\xc3\xa9.png"), "F/z.png", "F/Z.png"}
        << QStringList{"F/Z.png", "F/z.png", QString::fromUtf8("F/\xc3\xa9.png"),
                       QString::fromUtf8("F/\xf0\x9f\x98\x80.png"),
                       QString::fromUtf8("F/\xef\xbc\x81.png")};
    // An existing but empty folder gives an empty list.
    QTest::newRow("empty folder") << QStringList{"F/"} << QStringList{};
}

// Names that are not UTF-8 are taken as Qt decodes them: such a picture is listed by
// its decoded path (which a phone cannot fetch), and such a folder cannot be entered.
void PathCacheTest::scanUndecodableNames()
{
    auto dir = makeScratchDir();
    QVERIFY(makeTree(dir->path(), {"F/"}));
    // The raw bytes are needed because the names below carry a 0xE9 byte, which is not valid
    // UTF-8.
    const QByteArray folder = QFile::encodeName(dir->filePath("F"));
    const auto touch = [](const QByteArray &path) {
        // If open fails, close(-1) also fails, so touch reports false.
        return ::close(::open(path.constData(), O_WRONLY | O_CREAT, 0644)) == 0;
    };
    QCOMPARE(::mkdir((folder + "/d\xe9").constData(), 0755), 0);
    QVERIFY(touch(folder + "/d\xe9/in.png"));
    QVERIFY(touch(folder + "/caf\xe9.png"));

    // Cleanup runs before the comparison so that the raw-named entries are removed even when
    // QCOMPARE returns early.
    const QStringList paths = walkedPaths(dir->filePath("F"));
    ::unlink(folder + "/d\xe9/in.png");
    ::rmdir(folder + "/d\xe9");
    ::unlink(folder + "/caf\xe9.png");
    // The undecodable byte becomes U+FFFD. The folder "d\xe9" and its in.png do not appear at all.
    QCOMPARE(paths, QStringList{dir->filePath("F/caf") + QChar(0xfffd) + ".png"});
}

void PathCacheTest::scanOrderAndFilters()
{
    QFETCH(QStringList, tree);
    QFETCH(QStringList, expected);
    auto dir = makeScratchDir();
    QVERIFY(makeTree(dir->path(), tree));

    QCOMPARE(walkedPaths(dir->filePath("F")), underFolder(dir->path(), expected));
}

void PathCacheTest::scanRefusesStartFolder_data()
{
    QTest::addColumn<QString>("start"); // relative to the scratch folder; "<empty>" for ""

    // Every refused start yields an empty list, not an error.
    QTest::newRow("empty") << "<empty>";
    QTest::newRow("name ends with a dot") << "Holiday.";
    // "F/." names an existing folder, but it is refused because the path ends with a dot.
    QTest::newRow("path ends with a dot") << "F/.";
    QTest::newRow("missing") << "missing";
    QTest::newRow("a file") << "F/a.png";
}

void PathCacheTest::scanRefusesStartFolder()
{
    QFETCH(QString, start);
    auto dir = makeScratchDir();
    QVERIFY(makeTree(dir->path(), {"Holiday./h.png", "F/a.png"}));

    QCOMPARE(walkedPaths(start == "<empty>" ? QString() : dir->filePath(start)), QStringList());
}

void PathCacheTest::scanStartingInsideSystemFolder()
{
    // The folder's own pictures are listed even under an excluded prefix; nothing below.
    QTemporaryDir dir(QStringLiteral("/tmp/tollivar-media-XXXXXX"));
    QVERIFY(dir.isValid());
    QVERIFY(makeTree(dir.path(), {"own.png", "s/below.png"}));

    // The start path has a trailing separator, yet the listed path has a single one.
    QCOMPARE(walkedPaths(dir.path() + "/"), QStringList{dir.filePath("own.png")});
}

void PathCacheTest::descentRule_data()
{
    QTest::addColumn<QString>("sub");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<bool>("walked");

    QTest::newRow("ordinary") << "/home/u/pics/s"
                              << "/home/u/pics" << true;
    // A folder is not its own sub-folder.
    QTest::newRow("itself") << "/home/u/pics"
                            << "/home/u/pics" << false;
    QTest::newRow("ends with a dot") << "/home/u/pics/s."
                                     << "/home/u/pics" << false;
    QTest::newRow("not below parent") << "/home/u/other"
                                      << "/home/u/pics" << false;
    QTest::newRow("/tmp") << "/tmp"
                          << "/" << false;
    // Anything below /usr is refused, whatever the parent.
    QTest::newRow("below /usr") << "/usr/share/pics"
                                << "/usr/share" << false;
    // Both rows sharing a prefix are refused, while /home and /media below / are accepted.
    QTest::newRow("/optical shares a prefix") << "/optical"
                                              << "/" << false;
    QTest::newRow("/variety shares a prefix") << "/variety"
                                              << "/" << false;
    QTest::newRow("/home") << "/home"
                           << "/" << true;
    QTest::newRow("/media") << "/media"
                            << "/" << true;
}

void PathCacheTest::descentRule()
{
    QFETCH(QString, sub);
    QFETCH(QString, parent);
    QFETCH(bool, walked);
    // The rule takes UTF-8 bytes, so both paths are converted first.
    QCOMPARE(isScannableSubFolder(sub.toUtf8(), parent.toUtf8()), walked);
}

// Gives one line per item: its type number, its modified milliseconds and its absolute path. This
// matches the lines that listFolderOrderAndTypes builds from its expectations.
static QStringList describe(const QVector<PathItem> &items)
{
    QStringList lines;
    for (const PathItem &item : items)
        lines.append(QStringLiteral("%1 %2 %3").arg(item.type).arg(item.modifiedMs).arg(item.path));
    return lines;
}

void PathCacheTest::listFolderOrderAndTypes_data()
{
    // Expected lines are "type seconds-after-the-base-time path-relative-to-scratch".
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QStringList>("expected");

    // Folders (type 1) come before files (type 2), newest first. Equal times go by name: "a"
    // before "to-a", and "Q.DOCX" before "r.pdf" because upper case sorts first. The link to a is
    // listed as a folder with a's time. Hidden entries, the broken link, x.gif and notes.txt.bak
    // are absent, while the dot-ending folder h. is kept at the base time.
    const QStringList listing{"1 2 F/b",     "1 1 F/a",        "1 1 F/to-a",   "1 0 F/h.",
                              "2 4 F/p.png", "2 4 F/to-p.png", "2 3 F/Q.DOCX", "2 3 F/r.pdf"};
    QTest::newRow("folders, then files, newest first") << "F" << listing;
    // Dot-dot steps, a doubled separator and a trailing separator still list F, with clean paths.
    QTest::newRow("uncleaned path") << "F/a/..//b/../" << listing;
    QTest::newRow("missing folder") << "missing" << QStringList{};
    // Listing a file, like listing a missing folder, gives nothing.
    QTest::newRow("a file") << "F/r.pdf" << QStringList{};
}

void PathCacheTest::listFolderOrderAndTypes()
{
    QFETCH(QString, folder);
    QFETCH(QStringList, expected);
    auto dir = makeScratchDir();
    QVERIFY(makeTree(dir->path(),
                     {"F/a/@1", "F/b/@2", "F/r.pdf@3", "F/p.png@4", "F/Q.DOCX@3", "F/x.gif@5",
                      "F/.h.txt@6", "F/.hidden/@7", "F/gone.txt -> nothing", "F/to-a -> a@1",
                      "F/to-p.png -> p.png@4", "F/notes.txt.bak@8", "F/h./"}));

    QStringList lines;
    for (const QString &line : expected) {
        const QStringList parts = line.split(' ');
        // For example, "1 2 F/b" becomes type 1 and (fixtureBaseSeconds + 2) * 1000 ms.
        const qint64 ms = (fixtureBaseSeconds + parts[1].toLongLong()) * 1000;
        lines.append(
            QStringLiteral("%1 %2 %3/%4").arg(parts[0]).arg(ms).arg(dir->path(), parts[2]));
    }
    // The row's folder is appended raw, so the uncleaned row reaches listFolder with its extra
    // separators.
    QCOMPARE(describe(listFolder(dir->path() + "/" + folder, false)), lines);
}

void PathCacheTest::listFolderKeepsSystemFolders()
{
    QStringList folders;
    for (const PathItem &item : listFolder("/", false)) {
        if (item.type == Folder)
            folders.append(item.path);
    }
    // The listing of / keeps /usr and /etc, though the walk refuses /usr. On failure, the folders
    // found are printed.
    QVERIFY2(folders.contains("/usr") && folders.contains("/etc"), qPrintable(folders.join(' ')));
}

// HEIC, HEIF, AVIF and WebP pictures, whatever the case of their names, are walked,
// listed and made ahead only while the switch is on; off, all stays as it was.
void PathCacheTest::modernPicturesSwitch_data()
{
    QTest::addColumn<bool>("modern");
    QTest::addColumn<QStringList>("pictures");

    QTest::newRow("off") << false << QStringList{"F/a.png"};
    // The expected paths run newest first, from f.WEBP@6 down to a.png@1.
    QTest::newRow("on") << true << QStringList{"F/f.WEBP", "F/e.webp", "F/d.avif",
                                               "F/c.HEIF", "F/b.heic", "F/a.png"};
}

void PathCacheTest::modernPicturesSwitch()
{
    QFETCH(bool, modern);
    QFETCH(QStringList, pictures);
    auto dir = makeScratchDir();
    // g.heics, h.webm and i.avif.txt must stay out of the walk even with the switch on.
    QVERIFY(
        makeTree(dir->path(), {"F/a.png@1", "F/b.heic@2", "F/c.HEIF@3", "F/d.avif@4", "F/e.webp@5",
                               "F/f.WEBP@6", "F/g.heics@7", "F/h.webm@8", "F/i.avif.txt@9"}));

    const std::atomic<bool> running{false};
    const QStringList walked = picturePaths(
        *walkPictures(dir->filePath("F"), pictureNameFilters(modern), FolderReader::read, running));
    QStringList listed;
    for (const PathItem &item : listFolder(dir->filePath("F"), modern))
        listed.append(item.path);
    const bool madeAhead = isPictureName(dir->filePath("F/b.heic"), modern);
    QCOMPARE(walked, underFolder(dir->path(), pictures));
    // i.avif.txt@9 is listed first in both states, as the newest file, but it is never walked.
    QCOMPARE(listed, underFolder(dir->path(), QStringList{"F/i.avif.txt"} + pictures));
    // b.heic counts as a picture name only when the switch is on.
    QCOMPARE(madeAhead, modern);
}

void PathCacheTest::modifiedTime_data()
{
    QTest::addColumn<QString>("path"); // relative to the scratch folder
    QTest::addColumn<qint64>("expected");

    QTest::newRow("file") << "f.txt" << Q_INT64_C(1600000000123);
    QTest::newRow("folder") << "d" << Q_INT64_C(1500000000999);
    // Times before 1970 keep their sign and their milliseconds.
    QTest::newRow("before 1970") << "old.txt" << Q_INT64_C(-1500);
    // A link reports its target's time.
    QTest::newRow("link to a file") << "to-f" << Q_INT64_C(1600000000123);
    // A broken link, a missing path and a path below a file all give 0.
    QTest::newRow("broken link") << "broken" << Q_INT64_C(0);
    QTest::newRow("missing") << "missing" << Q_INT64_C(0);
    QTest::newRow("below a file") << "f.txt/x" << Q_INT64_C(0);
}

void PathCacheTest::modifiedTime()
{
    QFETCH(QString, path);
    QFETCH(qint64, expected);
    auto dir = makeScratchDir();
    QVERIFY(
        makeTree(dir->path(), {"f.txt", "d/", "old.txt", "to-f -> f.txt", "broken -> nothing"}));
    // Times are set to the millisecond, so the test checks sub-second precision.
    QVERIFY(setModifiedMs(dir->filePath("f.txt"), 1600000000123));
    QVERIFY(setModifiedMs(dir->filePath("d"), 1500000000999));
    QVERIFY(setModifiedMs(dir->filePath("old.txt"), -1500));

    QCOMPARE(fileModifiedMs(dir->filePath(path)), expected);
}

QTEST_GUILESS_MAIN(PathCacheTest)
#include "tst_pathcache.moc"

#include "media/NamePatterns.h"
#include "media/PictureList.h"
#include "media/SnapshotBuilder.h"

#include <QRandomGenerator>
#include <QSet>
#include <QtTest>

// A phone's picture list (a shared snapshot less what the phone reported) against the
// plain list of paths with removeAll() that it replaces: random sequences of list,
// stream and status commands must see the same lists and stream the same paths.
class PictureListTest : public QObject
{
    Q_OBJECT
private slots:
    void sameAsAPlainList();
    void lookupIsExact_data();
    void lookupIsExact();
};

namespace {

// A snapshot and the paths it must hold, made from the same random folders.
struct Library
{
    std::shared_ptr<const PictureSnapshot> snapshot;
    QStringList paths;
};

QString childPath(const QString &folder, const QString &name)
{
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

// Folders in walk order, each with its pictures: names shared between folders, beyond
// ASCII, and now and then a folder of thousands.
Library makeLibrary(QRandomGenerator &random)
{
    static const QStringList folderPool{
        "/", "/r", "/r/a", "/r/a/b", QString::fromUtf8("/r/\xc3\xa9"), "/s t", "/r/a.png"};
    static const QStringList namePool{"a.png",
                                      "b.jpg",
                                      "A.png",
                                      QString::fromUtf8("\xc3\xa9.png"),
                                      QString::fromUtf8("\xf0\x9f\x98\x80.png"),
                                      QString::fromUtf8("\xef\xbc\x81.png"),
                                      "a",
                                      "name with spaces.jpeg",
                                      "x.png",
                                      "b.png"};
    QStringList folders = folderPool;
    std::shuffle(folders.begin(), folders.end(), random);
    folders = folders.mid(0, 1 + random.bounded(5));
    SnapshotBuilder builder("/r", pictureNameFilters(false), 0);
    Library library;
    FolderListing listing;
    listing.opened = true;
    for (const QString &folder : folders) {
        builder.addFolder(folder.toUtf8(), listing);
        const bool big = random.bounded(150) == 0;
        const int count = big ? 200 + random.bounded(1000) : random.bounded(10);
        QSet<QString> names;
        for (int i = 0; i < count; ++i) {
            const QString name =
                big ? QString("p%1.jpg").arg(i) : namePool[random.bounded(namePool.size())];
            if (names.contains(name))
                continue;
            names.insert(name);
            const QByteArray bytes = name.toUtf8();
            builder.addPicture(bytes.constData(), bytes.size());
            library.paths << childPath(folder, name);
        }
    }
    library.snapshot = builder.finish(true);
    return library;
}

// The path stream's walk over its list: every path it looks at (the "total, now" log
// lines), up to the first that still exists, which it sends; "" when it runs out.
template <typename List>
QStringList streamNext(const List &list, int &index, const QSet<QString> &missing)
{
    QStringList seen;
    while (index < list.size()) {
        const QString path = list.at(index);
        seen << QString("%1 %2 %3").arg(list.size()).arg(index).arg(path);
        ++index;
        if (!missing.contains(path))
            return seen << "sent " + path;
    }
    return seen << "sent nothing";
}

// A name a phone could report: in the list before, at or after the stream's position,
// taken out already, reported twice, or unknown.
QString reportedName(QRandomGenerator &random, const Library &library, const QStringList &list,
                     int index, const QStringList &earlier)
{
    const int kind = random.bounded(7);
    const int size = list.size();
    const int before = std::min(index, size);
    if (kind == 0 && before > 0)
        return list[random.bounded(before)];
    if (kind == 1 && index < size)
        return list[index];
    if (kind == 2 && index + 1 < size)
        return list[index + 1 + random.bounded(size - index - 1)];
    if (kind == 3 && !earlier.isEmpty())
        return earlier[random.bounded(earlier.size())];
    const QString known =
        library.paths.value(random.bounded(std::max(1, int(library.paths.size()))));
    switch (random.bounded(6)) {
    case 0:
        return known + "x";
    case 1:
        return known.toUpper();
    case 2:
        return known.section('/', 0, -2);
    case 3:
        return known.section('/', -1);
    case 4:
        return "/r//a.png";
    default:
        return known; // possibly taken out already
    }
}

} // namespace

void PictureListTest::sameAsAPlainList()
{
    for (quint32 seed = 1; seed <= 2000; ++seed) {
        QRandomGenerator random(seed);
        const Library libraries[] = {makeLibrary(random), makeLibrary(random)};
        const Library *library = &libraries[0];
        QSet<QString> missing;
        for (const Library &each : libraries) {
            for (const QString &path : each.paths) {
                if (random.bounded(4) == 0)
                    missing.insert(path);
            }
        }
        QStringList plain;
        PictureList shared;
        int plainIndex = 0;
        int sharedIndex = 0;
        const int steps = 1 + random.bounded(120);
        for (int step = 0; step < steps; ++step) {
            const QString where = QString("seed %1, step %2").arg(seed).arg(step);
            const int command = random.bounded(20);
            if (command < 2) { // a new list, maybe of a walk made meanwhile
                library = &libraries[random.bounded(2)];
                plain = library->paths;
                shared.assign(library->snapshot);
                plainIndex = sharedIndex = 0;
            } else if (command < 3) { // the shared folder changed since the list was made
                plain.clear();
                shared.clear();
            } else if (command < 11) {
                const QStringList expected = streamNext(plain, plainIndex, missing);
                const QStringList streamed = streamNext(shared, sharedIndex, missing);
                QVERIFY2(streamed == expected, qPrintable(where + ": " + streamed.join(" | ") +
                                                          " instead of " + expected.join(" | ")));
            } else {
                QStringList reported;
                const int count = 1 + random.bounded(library->paths.size() > 100 ? 40 : 8);
                for (int i = 0; i < count; ++i) {
                    reported << reportedName(random, *library, plain, plainIndex, reported);
                    plain.removeAll(reported.last());
                    shared.removeAll(reported.last());
                }
            }
            QVERIFY2(shared.size() == plain.size(), qPrintable(where));
            QCOMPARE(sharedIndex, plainIndex);
            for (int i = 0; i < plain.size(); i += 1 + plain.size() / 10)
                QVERIFY2(shared.at(i) == plain.at(i), qPrintable(where));
        }
    }
}

void PictureListTest::lookupIsExact_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("asked");
    QTest::addColumn<int>("position");

    QTest::newRow("first") << "/r"
                           << "/r/a.png" << 0;
    QTest::newRow("last") << "/r"
                          << "/r/c.png" << 2;
    QTest::newRow("case differs") << "/r"
                                  << "/r/A.png" << -1;
    QTest::newRow("name alone") << "/r"
                                << "a.png" << -1;
    QTest::newRow("doubled separator") << "/r"
                                       << "/r//a.png" << -1;
    QTest::newRow("the folder") << "/r"
                                << "/r" << -1;
    QTest::newRow("in the root folder") << "/"
                                        << "/b.png" << 1;
    QTest::newRow("the root folder") << "/"
                                     << "/" << -1;
    QTest::newRow("empty") << "/r"
                           << "" << -1;
}

void PictureListTest::lookupIsExact()
{
    QFETCH(QString, folder);
    QFETCH(QString, asked);
    QFETCH(int, position);
    SnapshotBuilder builder(folder, pictureNameFilters(false), 0);
    FolderListing listing;
    builder.addFolder(folder.toUtf8(), listing);
    for (const char *name : {"a.png", "b.png", "c.png"})
        builder.addPicture(name, int(qstrlen(name)));
    const auto snapshot = builder.finish(true);
    QCOMPARE(snapshot->indexOf(asked), position);
    if (position >= 0)
        QCOMPARE(snapshot->path(position), asked);
}

QTEST_GUILESS_MAIN(PictureListTest)
#include "tst_picturelist.moc"

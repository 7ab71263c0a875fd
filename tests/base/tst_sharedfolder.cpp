/*
 * Table tests for isInsideFolder and sharedPath. Each row gives a path and a shared root;
 * insideFolder checks the yes-or-no answer, and cleanedForm checks the cleaned path returned for
 * accepted paths.
 */
#include "base/SharedFolder.h"

#include <QtTest>

// Which paths the phone commands accept as lying in the shared folder, and the form
// they use them in.
class SharedFolderTest : public QObject
{
    Q_OBJECT
private slots:
    void insideFolder_data();
    void insideFolder();
    void cleanedForm_data();
    void cleanedForm();
};

void SharedFolderTest::insideFolder_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("root");
    QTest::addColumn<bool>("inside");

    const QString root = "/home/u/pics";
    QTest::newRow("inside") << "/home/u/pics/2024/a.jpg" << root << true;
    QTest::newRow("the folder itself") << "/home/u/pics" << root << true;
    QTest::newRow("root with a trailing separator") << "/home/u/pics/a.jpg"
                                                    << "/home/u/pics/" << true;
    // A plain string prefix is not enough: pics2 starts with the same text but is a different
    // folder.
    QTest::newRow("sibling sharing a prefix") << "/home/u/pics2/a.jpg" << root << false;
    QTest::newRow("parent") << "/home/u" << root << false;
    // ".." segments are resolved before comparing, so ../secret.txt leaves the root, while
    // ../pics/a.jpg comes back into it.
    QTest::newRow("climbs out") << "/home/u/pics/../secret.txt" << root << false;
    QTest::newRow("climbs out and back") << "/home/u/pics/../pics/a.jpg" << root << true;
    QTest::newRow("climbs out at the end") << "/home/u/pics/2024/../.." << root << false;
    // Climbing above / stays at /, so leading ".." segments are simply dropped.
    QTest::newRow("climbs above the top") << "/../../home/u/pics/a.jpg" << root << true;
    QTest::newRow("/./") << "/home/u/./pics/./a.jpg" << root << true;
    QTest::newRow("doubled separators") << "//home//u//pics//a.jpg" << root << true;
    QTest::newRow("uncleaned root") << "/home/u/pics/a.jpg"
                                    << "/home/u/x/../pics" << true;
    // Path and root must both be absolute; relative forms and resource paths starting with ":" are
    // refused, even against the root /.
    QTest::newRow("relative path") << "home/u/pics/a.jpg" << root << false;
    QTest::newRow("relative root") << "/home/u/pics/a.jpg"
                                   << "home/u/pics" << false;
    QTest::newRow("resource path") << ":/home/u/pics/a.jpg"
                                   << "/" << false;
    // An empty path or an empty root never matches.
    QTest::newRow("empty path") << "" << root << false;
    QTest::newRow("empty root") << "/home/u/pics/a.jpg"
                                << "" << false;
    // A root of / admits any absolute path without a hidden segment, including one that climbs
    // above the top.
    QTest::newRow("root /") << "/etc/passwd"
                            << "/" << true;
    QTest::newRow("root / and climbing") << "/../etc"
                                         << "/" << true;
    // A segment that starts with a dot is refused, whether it names a file or a folder, but only
    // if it survives cleaning. The .h/.. pair cancels out, and a dot folder that is part of the
    // root itself is allowed.
    QTest::newRow("hidden file") << "/home/u/pics/.secret.png" << root << false;
    QTest::newRow("hidden folder") << "/home/u/pics/2024/.cache/a.jpg" << root << false;
    QTest::newRow("hidden folder under /") << "/home/u/.ssh/id_rsa"
                                           << "/" << false;
    QTest::newRow("hidden folder climbed out of") << "/home/u/pics/.h/../a.jpg" << root << true;
    QTest::newRow("hidden root") << "/home/u/.pics/a.jpg"
                                 << "/home/u/.pics" << true;
    // Dots inside a name are neither hidden segments nor climbing.
    QTest::newRow("dots inside a name") << "/home/u/pics/a..b/c.d.jpg" << root << true;
    // A NUL anywhere in the path or the root refuses the pair, even where cleaning would remove
    // the segment holding it.
    QTest::newRow("NUL") << QStringLiteral("/home/u/pics/a.jpg") + QChar(0) + "/.." << root
                         << false;
    QTest::newRow("NUL cleaned away")
        << "/home/u/pics2/x.png" + QString(QChar(0)) + "/../../pics" << root << false;
    QTest::newRow("NUL in the root") << "/home/u/pics/a.jpg" << root + QChar(0) << false;
}

void SharedFolderTest::insideFolder()
{
    QFETCH(QString, path);
    QFETCH(QString, root);
    QFETCH(bool, inside);
    QCOMPARE(isInsideFolder(path, root), inside);
}

// The form every file operation is made on.
void SharedFolderTest::cleanedForm_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("root");
    QTest::addColumn<QString>("cleaned");

    // The ".." cancels the linked segment in the text, so the result lies directly in the root.
    QTest::newRow("through a link and back up") << "/home/u/pics/linked/../secret.txt"
                                                << "/home/u/pics"
                                                << "/home/u/pics/secret.txt";
    // Doubled and trailing separators are removed from both the path and the root.
    QTest::newRow("doubled and trailing separators") << "//home/u/pics//a/"
                                                     << "/home/u/pics/"
                                                     << "/home/u/pics/a";
    QTest::newRow("the folder itself") << "/home/u/pics/."
                                       << "/home/u/pics"
                                       << "/home/u/pics";
    QTest::newRow("above the top") << "/../home/u/pics/a.jpg"
                                   << "/"
                                   << "/home/u/pics/a.jpg";
}

void SharedFolderTest::cleanedForm()
{
    QFETCH(QString, path);
    QFETCH(QString, root);
    QFETCH(QString, cleaned);
    // sharedPath returns the cleaned path in an optional, and every row here is an accepted one.
    QCOMPARE(sharedPath(path, root), std::optional<QString>(cleaned));
}

QTEST_GUILESS_MAIN(SharedFolderTest)
#include "tst_sharedfolder.moc"

/*
 * Table-driven check of isInsideFolder: the data function lists path and root pairs with the
 * verdict each should get, and the test function compares the two for every row. Rows cover
 * siblings sharing a prefix, ".." climbing out and back, "." segments and doubled separators,
 * roots not yet cleaned, relative and resource paths, empty strings and a root of "/".
 */
#include "media/SharedFolder.h"

#include <QtTest>

// Which paths the phone commands accept as lying in the shared folder.
class SharedFolderTest : public QObject
{
    Q_OBJECT
private slots:
    void insideFolder_data();
    void insideFolder();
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
    // "/home/u/pics2" begins with the root's characters, so a plain text-prefix test would accept
    // it; the row expects false.
    QTest::newRow("sibling sharing a prefix") << "/home/u/pics2/a.jpg" << root << false;
    QTest::newRow("parent") << "/home/u" << root << false;
    QTest::newRow("climbs out") << "/home/u/pics/../secret.txt" << root << false;
    // Verdicts follow where the path lands once ".." is resolved, not its raw text: this one ends
    // back inside pics.
    QTest::newRow("climbs out and back") << "/home/u/pics/../pics/a.jpg" << root << true;
    QTest::newRow("climbs out at the end") << "/home/u/pics/2024/../.." << root << false;
    // The row expects ".." above "/" to stop at "/", leaving /home/u/pics/a.jpg, which is inside.
    QTest::newRow("climbs above the top") << "/../../home/u/pics/a.jpg" << root << true;
    QTest::newRow("/./") << "/home/u/./pics/./a.jpg" << root << true;
    QTest::newRow("doubled separators") << "//home//u//pics//a.jpg" << root << true;
    QTest::newRow("uncleaned root") << "/home/u/pics/a.jpg"
                                    << "/home/u/x/../pics" << true;
    // A relative path or root is expected to be rejected even when its text matches.
    QTest::newRow("relative path") << "home/u/pics/a.jpg" << root << false;
    QTest::newRow("relative root") << "/home/u/pics/a.jpg"
                                   << "home/u/pics" << false;
    QTest::newRow("resource path") << ":/home/u/pics/a.jpg"
                                   << "/" << false;
    QTest::newRow("empty path") << "" << root << false;
    QTest::newRow("empty root") << "/home/u/pics/a.jpg"
                                << "" << false;
    // With "/" as root, every absolute path, even one climbing with "..", is expected inside.
    QTest::newRow("root /") << "/etc/passwd"
                            << "/" << true;
    QTest::newRow("root / and climbing") << "/../etc"
                                         << "/" << true;
}

void SharedFolderTest::insideFolder()
{
    QFETCH(QString, path);
    QFETCH(QString, root);
    QFETCH(bool, inside);
    QCOMPARE(isInsideFolder(path, root), inside);
}

QTEST_GUILESS_MAIN(SharedFolderTest)
#include "tst_sharedfolder.moc"

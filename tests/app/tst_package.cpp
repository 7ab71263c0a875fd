/*
 * Builds the Debian package with the project's script, then checks the built archive from several
 * sides. initTestCase runs the build, requires exactly one package named from the version and
 * dpkg's architecture, and extracts it into a scratch tree. Every later slot reads that tree
 * through unpacked() or asks the archive through field(). The slots check the file list, the
 * dependency field, the program's ELF hardening, the engine jar's manifest, the service, firewall,
 * desktop and manual files, and the lintian report.
 */
#include "tests/common/CommandRun.h"
#include "tests/common/DesktopEntryCheck.h"
#include "tests/common/TestDirs.h"

#include <QDir>
#include <QDirIterator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtTest>

// The Debian package as scripts/make-deb.sh builds it. Building it takes long and
// installs the build's packages, so it runs only with TOLLIVAR_PACKAGE_TEST=1.
class PackageTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void holdsExactlyTheseFiles();
    void dependsOnWhatItRuns();
    void programIsStrippedAndHardened();
    void engineNamesJarsThatOutliveUpdates();
    void servicesAndDesktopFilesAreInPlace();
    void lintianFindsNoError();

private:
    // Takes a path relative to the extracted root, without a leading slash: "usr/bin/tollivar"
    // becomes tree + "/usr/bin/tollivar".
    QString unpacked(const QString &path) const { return tree + "/" + path; }
    QString field(const QString &name) const;

    // Holds both the build output and the extracted tree, and lives for the whole test case so
    // that package and tree stay valid in every slot.
    std::unique_ptr<QTemporaryDir> scratch;
    // Full path of the one .deb the build left; set by initTestCase.
    QString package;
    // Root that dpkg-deb --extract unpacked the package into.
    QString tree;
};

void PackageTest::initTestCase()
{
    // Skipping in initTestCase skips every slot of the case, so none of them runs without a built
    // package.
    if (qEnvironmentVariable("TOLLIVAR_PACKAGE_TEST") != "1")
        QSKIP("builds the package only with TOLLIVAR_PACKAGE_TEST=1");
    scratch = makeScratchDir();
    const QString out = scratch->filePath("out");
    // A package of an earlier build is replaced.
    QVERIFY(QDir().mkpath(out));
    // A stale package with an older name is planted first, so the single-file check below shows
    // that the script replaced it rather than adding beside it.
    QVERIFY(writeFile(out + "/tollivar_0.1-1_all.deb", "old"));
    QCOMPARE(runCommand("sh", {TEST_SOURCE_DIR "/scripts/make-deb.sh", out}, nullptr, -1), 0);

    QByteArray architecture;
    QCOMPARE(runCommand("dpkg", {"--print-architecture"}, &architecture), 0);
    // The architecture output ends in a newline, which trimmed() drops; version 0.2 on amd64 would
    // give "tollivar_0.2-1_amd64.deb".
    const QString name = QString("tollivar_%1-1_%2.deb")
                             .arg(TOLLIVAR_VERSION, QString::fromLatin1(architecture.trimmed()));
    // Exactly one file must remain, so both a leftover planted package and any extra build output
    // fail here.
    QCOMPARE(QDir(out).entryList(QDir::Files), QStringList{name});
    package = out + "/" + name;
    tree = scratch->filePath("tree");
    QCOMPARE(runCommand("dpkg-deb", {"--extract", package, tree}), 0);
}

QString PackageTest::field(const QString &name) const
{
    QByteArray value;
    // The exit status is not checked; simplified() folds the continuation lines of a long field
    // into one line and trims it, so Depends can be split on ", ".
    runCommand("dpkg-deb", {"--field", package, name}, &value);
    return QString::fromUtf8(value).simplified();
}

void PackageTest::holdsExactlyTheseFiles()
{
    QStringList found;
    // Hidden files are included so that stray dot files also count against the expected list.
    QDirIterator it(tree, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QDir(tree).relativeFilePath(it.next());
    found.sort();
    const QString icons = "usr/share/icons/hicolor/";
    QStringList expected = {"etc/ufw/applications.d/tollivar",
                            "usr/bin/tollivar",
                            "usr/lib/firewalld/services/tollivar.xml",
                            "usr/lib/systemd/user/tollivar.service",
                            "usr/share/applications/app.tollivar.Tollivar.desktop",
                            "usr/share/doc/tollivar/changelog.Debian.gz",
                            "usr/share/doc/tollivar/copyright",
                            icons + "128x128/apps/app.tollivar.Tollivar.png",
                            icons + "256x256/apps/app.tollivar.Tollivar.png",
                            icons + "48x48/apps/app.tollivar.Tollivar.png",
                            icons + "scalable/apps/app.tollivar.Tollivar.svg",
                            "usr/share/man/man1/tollivar.1.gz",
                            "usr/share/metainfo/app.tollivar.Tollivar.metainfo.xml",
                            "usr/share/tollivar/kesto.jar",
                            "usr/share/tollivar/logo.png"};
    // Both lists are sorted, so the order in which the iterator walks the tree does not matter.
    expected.sort();
    QCOMPARE(found, expected);
    QCOMPARE(fileMode(unpacked("usr/bin/tollivar")), QString("755"));
    // The package revision "-1" follows the program's version.
    QCOMPARE(field("Version"), QString(TOLLIVAR_VERSION "-1"));
}

void PackageTest::dependsOnWhatItRuns()
{
    // An alternative stays one entry after the split, e.g. "default-jre-headless |
    // java17-runtime-headless".
    const QStringList depends = field("Depends").split(", ");
    // Found by the shared-library scan...
    for (const char *library : {"libqt5core5a", "libqt5network5", "libssl3", "libjpeg62-turbo"})
        QVERIFY2(!depends.filter(QRegularExpression(QString("^%1 \\(").arg(library))).isEmpty(),
                 library);
    // ...and what it loads or starts that the scan cannot see.
    for (const char *dependency :
         {"qml-module-qtquick2", "qml-module-qtquick-controls2", "qml-module-qtquick-layouts",
          "qml-module-qtquick-window2", "qml-module-qtquick-dialogs", "qml-module-qtquick-controls",
          "default-jre-headless | java17-runtime-headless", "liblucene8-java", "libpdfbox2-java",
          "libapache-poi-java", "libgoogle-gson-java", "libcommons-collections4-java",
          "libcommons-compress-java", "libcommons-codec-java", "libcommons-math3-java",
          "libcommons-logging-java"})
        QVERIFY2(depends.contains(dependency), dependency);
}

void PackageTest::programIsStrippedAndHardened()
{
    const QString program = unpacked("usr/bin/tollivar");
    QByteArray sections;
    QCOMPARE(runCommand("readelf", {"--section-headers", "--wide", program}, &sections), 0);
    QVERIFY(!sections.contains(".symtab"));
    // Neither a static symbol table nor DWARF debug info may be left in the installed binary.
    QVERIFY(!sections.contains(".debug_info"));
    QByteArray dynamic;
    QCOMPARE(runCommand("readelf", {"--dynamic", program}, &dynamic), 0);
    QVERIFY(dynamic.contains("BIND_NOW"));
    // BIND_NOW together with GNU_RELRO below gives full RELRO; "PIE" is the flag readelf shows for
    // a position-independent executable.
    QVERIFY(dynamic.contains("PIE"));
    QByteArray segments;
    QCOMPARE(runCommand("readelf", {"--program-headers", "--wide", program}, &segments), 0);
    QVERIFY(segments.contains("GNU_RELRO"));
    // _FORTIFY_SOURCE turns checked calls into their __*_chk forms.
    QByteArray symbols;
    QCOMPARE(runCommand("readelf", {"--dyn-syms", "--wide", program}, &symbols), 0);
    // One imported __*_chk symbol is enough to pass.
    QVERIFY(QRegularExpression("__\\w+_chk").match(QString::fromLatin1(symbols)).hasMatch());
}

void PackageTest::engineNamesJarsThatOutliveUpdates()
{
    const QString jar = unpacked("usr/share/tollivar/kesto.jar");
    const QString manifestDir = scratch->filePath("manifest");
    QVERIFY(QDir().mkpath(manifestDir));
    QByteArray output;
    // jar extracts into the current folder, so the shell changes into manifestDir first; "sh"
    // fills $0, and the two paths arrive as "$1" and "$2" without being re-parsed.
    QCOMPARE(runCommand("sh",
                        {"-c", "cd \"$1\" && jar --extract --file \"$2\" META-INF/MANIFEST.MF",
                         "sh", manifestDir, jar},
                        &output),
             0);
    // Continuation lines start with one space.
    const QString manifest =
        QString::fromUtf8(readFile(manifestDir + "/META-INF/MANIFEST.MF")).remove("\r\n ");
    const QRegularExpressionMatch classPath =
        QRegularExpression("^Class-Path: (.*)$", QRegularExpression::MultilineOption)
            .match(manifest);
    QVERIFY(classPath.hasMatch());
    // trimmed() drops the trailing "\r" that the multiline "$" leaves in the capture before the
    // entries are split on spaces.
    const QStringList entries = classPath.captured(1).trimmed().split(' ');
    QVERIFY(!entries.filter(QRegularExpression("/lucene-core-8\\.x\\.jar$")).isEmpty());
    QVERIFY(entries.contains("/usr/share/java/poi.jar"));
    for (const QString &entry : entries) {
        QVERIFY2(entry.startsWith("/usr/share/java/") || entry.startsWith("/usr/share/maven-repo/"),
                 qPrintable(entry));
        // "lucene-core-8.x.jar" names every Lucene 8; "lucene-core-8.7.0.jar" one release.
        QVERIFY2(!QRegularExpression("-\\d+(\\.\\d+)+\\.jar$").match(entry).hasMatch(),
                 qPrintable(entry));
        // Checked on the machine running the test, so the Java packages must be installed there.
        QVERIFY2(QFileInfo(entry).isFile(), qPrintable(entry));
    }
}

void PackageTest::servicesAndDesktopFilesAreInPlace()
{
    const QString service =
        QString::fromUtf8(readFile(unpacked("usr/lib/systemd/user/tollivar.service")));
    // The newline on each side makes each check match a whole line, so e.g. "Restart=on-failure-x"
    // would not pass.
    QVERIFY(service.contains("\nExecStart=/usr/bin/tollivar --headless\n"));
    QVERIFY(service.contains("\nRestart=on-failure\n"));
    QVERIFY(service.contains("\nNoNewPrivileges=yes\n"));
    QVERIFY(service.contains("\nWantedBy=default.target\n"));
    QCOMPARE(readFile(unpacked("etc/ufw/applications.d/tollivar")),
             readFile(TEST_SOURCE_DIR "/app/desktop/firewall/tollivar.ufw"));
    // Both firewall files must be byte for byte the ones in the source tree.
    QCOMPARE(readFile(unpacked("usr/lib/firewalld/services/tollivar.xml")),
             readFile(TEST_SOURCE_DIR "/app/desktop/firewall/tollivar.xml"));
    const QString entry = unpacked("usr/share/applications/app.tollivar.Tollivar.desktop");
    // An empty string means desktopEntryProblems found nothing.
    QCOMPARE(desktopEntryProblems(entry), QString());
    QCOMPARE(desktopEntryCommand(entry), QStringList{"/usr/bin/tollivar"});
    // The manual page is the program's help, with where its files are.
    QByteArray manual;
    // The manual page is stored gzipped, so zcat gives its text.
    QCOMPARE(runCommand("zcat", {unpacked("usr/share/man/man1/tollivar.1.gz")}, &manual), 0);
    QVERIFY(manual.contains("headless"));
    QVERIFY(manual.contains("$XDG_CONFIG_HOME/tollivar/config"));
}

void PackageTest::lintianFindsNoError()
{
    const QString lintian = QStandardPaths::findExecutable("lintian");
    QVERIFY2(!lintian.isEmpty(), "the package test needs lintian (apt install lintian)");
    QByteArray report;
    // --fail-on error makes lintian exit nonzero when it reports any error tag.
    const int status = runCommand(lintian, {"--fail-on", "error", package}, &report, 600000);
    // The report is printed before the checks, so it is visible when one of them fails.
    qInfo().noquote() << "lintian:\n" + QString::fromUtf8(report);
    QCOMPARE(status, 0);
    // Error tags may start the report or any later line; both places are checked.
    QVERIFY(!report.contains("\nE: ") && !report.startsWith("E: "));
}

QTEST_GUILESS_MAIN(PackageTest)
#include "tst_package.moc"

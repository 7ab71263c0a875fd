/*
 * Installs the build tree into a temporary prefix once, in initTestCase(), before any test runs;
 * each test then inspects that installed tree. The tests compare the exact file list, run the
 * installed program, check the menu entry's command and icon, validate the metadata, and check
 * icon sizes and the firewall profiles. xmlElements() flattens an XML file into one line per
 * element, so the tests can check elements and attributes with plain string matching.
 */
#include "base/ServerConfig.h"
#include "tests/common/CommandRun.h"
#include "tests/common/DesktopEntryCheck.h"
#include "tests/common/TestDirs.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QSettings>
#include <QXmlStreamReader>
#include <QtTest>

// `cmake --install` into a fresh prefix, and every installed file checked.
class InstallTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void installsExactlyTheseFiles();
    void programRunsFromPrefix();
    void menuEntryStartsInstalledProgram();
    void metadataPassesAppStreamValidation();
    void iconsHaveTheirSizes();
    void firewallProfilesOpenMediaPort();

private:
    // Joins with "/", so `relativePath` must not start with a slash.
    QString installed(const QString &relativePath) const { return prefix + "/" + relativePath; }

    // Owns the temporary directory, which stays on disk as long as this member keeps it.
    std::unique_ptr<QTemporaryDir> scratch;
    QString prefix;
};

namespace {

const QString entry = QStringLiteral("share/applications/app.tollivar.Tollivar.desktop");
const QString metadata = QStringLiteral("share/metainfo/app.tollivar.Tollivar.metainfo.xml");
const QString icons = QStringLiteral("share/icons/hicolor/");

// The element names and attributes of an XML file, one "name attr=value ..." line per
// element; empty when the file is not well-formed.
QStringList xmlElements(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QXmlStreamReader xml(&file);
    QStringList elements;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        // Each attribute is appended as name=value with no quotes, in document order, e.g. "port
        // protocol=tcp port=N".
        QString line = xml.name().toString();
        for (const QXmlStreamAttribute &attribute : xml.attributes())
            line += " " + attribute.name() + "=" + attribute.value();
        elements << line;
    }
    // An error found anywhere while reading discards every element, so a malformed file yields an
    // empty list.
    return xml.hasError() ? QStringList() : elements;
}

} // namespace

void InstallTest::initTestCase()
{
    scratch = makeScratchDir();
    // A space in the prefix: the menu entry must quote the program's path.
    prefix = scratch->filePath("Tollivar install");
    QByteArray output;
    QCOMPARE(
        runCommand(TEST_CMAKE_COMMAND, {"--install", TEST_BUILD_DIR, "--prefix", prefix}, &output),
        0);
}

void InstallTest::installsExactlyTheseFiles()
{
    QStringList found;
    QDirIterator it(prefix, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        // Keeps files and empty directories only; a non-empty directory is implied by the files
        // under it, while the empty "log" directory still appears in the list.
        if (it.fileInfo().isFile() || QDir(it.filePath()).isEmpty())
            found << QDir(prefix).relativeFilePath(it.filePath());
    }
    // Both lists are sorted, so the order in which QDirIterator visits entries does not matter.
    found.sort();
    QStringList expected = {"bin/kesto.jar",
                            "bin/logo.png",
                            "bin/tollivar",
                            "log",
                            entry,
                            metadata,
                            icons + "48x48/apps/app.tollivar.Tollivar.png",
                            icons + "128x128/apps/app.tollivar.Tollivar.png",
                            icons + "256x256/apps/app.tollivar.Tollivar.png",
                            icons + "scalable/apps/app.tollivar.Tollivar.svg",
                            "share/tollivar/firewall/tollivar.ufw",
                            "share/tollivar/firewall/tollivar.xml"};
    expected.sort();
    QCOMPARE(found, expected);
    QVERIFY(QFileInfo(installed("log")).isDir());
    // The program needs a log directory it can write to under the prefix.
    QVERIFY(QFileInfo(installed("log")).isWritable());
}

void InstallTest::programRunsFromPrefix()
{
    QByteArray output;
    QCOMPARE(runCommand(installed("bin/tollivar"), {"--version"}, &output), 0);
    // Compares the whole output byte for byte, including the trailing newline.
    QCOMPARE(output, QByteArray("tollivar " TOLLIVAR_VERSION "\n"));
    // The installed jar and logo must be identical to those in the build and source trees.
    QCOMPARE(readFile(installed("bin/kesto.jar")), readFile(TOLLIVAR_BIN_DIR "/kesto.jar"));
    QCOMPARE(readFile(installed("bin/logo.png")), readFile(TEST_SOURCE_DIR "/app/logo.png"));
}

void InstallTest::menuEntryStartsInstalledProgram()
{
    QCOMPARE(desktopEntryProblems(installed(entry)), QString());
    // A single element, the full path with its space, shows the entry's command was quoted.
    QCOMPARE(desktopEntryCommand(installed(entry)), QStringList{installed("bin/tollivar")});
    const QSettings settings(installed(entry), QSettings::IniFormat);
    QCOMPARE(settings.value("Desktop Entry/Icon").toString(), QString("app.tollivar.Tollivar"));
}

void InstallTest::metadataPassesAppStreamValidation()
{
    QByteArray report;
    // --no-net keeps the validation offline.
    QCOMPARE(runCommand("appstreamcli", {"validate", "--no-net", installed(metadata)}, &report), 0);
    QVERIFY2(report.contains("Validation was successful"), report.constData());
    const QStringList elements = xmlElements(installed(metadata));
    QVERIFY(elements.contains("launchable type=desktop-id"));
    // Exactly one release element must carry the built version and a date of the form dddd-dd-dd.
    const QRegularExpression release("^release version=" TOLLIVAR_VERSION
                                     " date=\\d{4}-\\d\\d-\\d\\d$");
    QCOMPARE(elements.filter(release).size(), 1);
}

void InstallTest::iconsHaveTheirSizes()
{
    // Each PNG's pixel size must match the size in its directory name, and it must have an alpha
    // channel.
    for (int size : {48, 128, 256}) {
        const QString icon =
            installed(icons + QString("%1x%1/apps/app.tollivar.Tollivar.png").arg(size));
        QCOMPARE(QImage(icon).size(), QSize(size, size));
        QVERIFY(QImage(icon).hasAlphaChannel());
    }
    const QStringList svg =
        xmlElements(installed(icons + "scalable/apps/app.tollivar.Tollivar.svg"));
    QVERIFY(!svg.isEmpty());
    // The first element is the svg root, whose viewBox must be 256 by 256.
    QVERIFY(svg.first().startsWith("svg "));
    QVERIFY(svg.first().contains("viewBox=0 0 256 256"));
}

void InstallTest::firewallProfilesOpenMediaPort()
{
    // A default-constructed ServerConfig gives the media port the profiles are expected to open.
    const QString port = QString::number(ServerConfig().mediaPort);
    const QSettings ufw(installed("share/tollivar/firewall/tollivar.ufw"), QSettings::IniFormat);
    QCOMPARE(ufw.status(), QSettings::NoError);
    QCOMPARE(ufw.childGroups(), QStringList{"Tollivar"});
    QCOMPARE(ufw.value("Tollivar/ports").toString(), port + "/tcp");
    QVERIFY(!ufw.value("Tollivar/title").toString().isEmpty());
    QVERIFY(!ufw.value("Tollivar/description").toString().isEmpty());

    const QStringList firewalld = xmlElements(installed("share/tollivar/firewall/tollivar.xml"));
    // value(0) yields an empty string for an empty list, so an unreadable file fails this
    // comparison instead of crashing.
    QCOMPARE(firewalld.value(0), QString("service"));
    // Exactly one element contains "port ", and it opens the media port over tcp.
    QCOMPARE(firewalld.filter("port "), QStringList{"port protocol=tcp port=" + port});
    QVERIFY(firewalld.contains("short"));
}

QTEST_GUILESS_MAIN(InstallTest)
#include "tst_install.moc"

/*
 * Checks where FileLayout puts the config, id, cert, log, lock and data paths in its system and
 * portable forms, and which folder it first offers for sharing. init gives each test a scratch
 * home, records the four environment variables, points HOME at the scratch home and unsets the
 * rest. cleanup puts the recorded values back, so every test starts from the same environment
 * whatever the previous one changed. Tests set single variables through setVariable before
 * building a layout, and expand turns the data rows' "~" and "@" into paths inside the scratch
 * folder.
 */
#include "base/ConfigFile.h"
#include "base/FileLayout.h"
#include "tests/common/TestDirs.h"

#include <QDir>
#include <QFileInfo>
#include <QtTest>

// Where each layout puts the program's files, taken from this process's environment.
class FileLayoutTest : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void systemFolders_data();
    void systemFolders();
    void portableKeepsEverythingBesideTheProgram();
    void firstSharedFolderIsThePicturesFolder_data();
    void firstSharedFolderIsThePicturesFolder();
    void configWinsOverFirstSharedFolder_data();
    void configWinsOverFirstSharedFolder();
    void systemMakesItsFoldersOwnerOnly();

private:
    // `value` with "~" standing for the home folder and "@" for the scratch folder.
    QString expand(QString value) const;
    // Sets (or, for an empty value, unsets) an environment variable until cleanup().
    void setVariable(const char *name, const QString &value);

    // Made fresh by init for each test; the home folder and the runtime folder both live inside
    // it.
    std::unique_ptr<QTemporaryDir> scratch;
    // The scratch home that HOME points to during each test, and what "~" in data rows stands for.
    QString home;
    // Each variable's value from before init, held as a null QByteArray when the variable was
    // unset, so cleanup can tell unset apart from set but empty.
    QList<QPair<QByteArray, QByteArray>> saved;
};

namespace {
// The variables the layout may read: all of them are recorded and restored, and only HOME gets a
// value in init.
const char *const variables[] = {"HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR"};
}

void FileLayoutTest::init()
{
    scratch = makeScratchDir();
    home = scratch->filePath("home");
    QVERIFY(QDir().mkpath(home));
    QVERIFY(QDir().mkpath(scratch->filePath("runtime")));
    // The values are recorded before any change, so cleanup restores what the test process started
    // with rather than what init set.
    for (const char *name : variables)
        saved.append({name, qgetenv(name)});
    setVariable("HOME", home);
    for (const char *name : variables)
        if (qstrcmp(name, "HOME") != 0)
            setVariable(name, QString());
}

// A variable that was unset is removed again, and any other gets its old value back. Clearing the
// list keeps the next init from adding to stale entries.
void FileLayoutTest::cleanup()
{
    for (const auto &variable : saved) {
        if (variable.second.isNull())
            qunsetenv(variable.first.constData());
        else
            qputenv(variable.first.constData(), variable.second);
    }
    saved.clear();
}

QString FileLayoutTest::expand(QString value) const
{
    // For example, "@/cfg" becomes the scratch path followed by /cfg. An empty row value stays
    // empty, which setVariable then reads as unset.
    return value.replace('~', home).replace('@', scratch->path());
}

void FileLayoutTest::setVariable(const char *name, const QString &value)
{
    // An empty value unsets the variable rather than setting it to an empty string, so rows with
    // "" test the layout's fallbacks.
    if (value.isEmpty())
        qunsetenv(name);
    else
        qputenv(name, QFile::encodeName(value));
}

void FileLayoutTest::systemFolders_data()
{
    QTest::addColumn<QString>("configHome");
    QTest::addColumn<QString>("stateHome");
    QTest::addColumn<QString>("runtimeDir");
    QTest::addColumn<QString>("settings"); // config, id and cert/
    QTest::addColumn<QString>("logs");
    QTest::addColumn<QString>("lock");

    // With all three variables absolute, settings go under the config home, logs into log under
    // the state home, and the lock into the runtime folder.
    QTest::newRow("XDG folders set") << "@/cfg"
                                     << "@/state"
                                     << "@/runtime"
                                     << "@/cfg/tollivar"
                                     << "@/state/tollivar/log"
                                     << "@/runtime/tollivar.lock";
    // With none set, config and state fall back to ~/.config and ~/.local/state. The lock then
    // goes beside the settings because no runtime folder is given.
    QTest::newRow("defaults under home") << ""
                                         << ""
                                         << ""
                                         << "~/.config/tollivar"
                                         << "~/.local/state/tollivar/log"
                                         << "~/.config/tollivar/tollivar.lock";
    // The XDG rules: a relative path in a variable is invalid and ignored.
    QTest::newRow("relative paths ignored") << "cfg"
                                            << "./state"
                                            << "runtime"
                                            << "~/.config/tollivar"
                                            << "~/.local/state/tollivar/log"
                                            << "~/.config/tollivar/tollivar.lock";
    // A runtime folder that does not exist is not used, so the lock falls back to the settings
    // folder.
    QTest::newRow("runtime folder missing") << "@/cfg"
                                            << "@/state"
                                            << "@/gone"
                                            << "@/cfg/tollivar"
                                            << "@/state/tollivar/log"
                                            << "@/cfg/tollivar/tollivar.lock";
    // Trailing and doubled slashes in the variables do not reach the results; each path has
    // exactly one separator before the program's folder name.
    QTest::newRow("trailing slashes") << "@/cfg/"
                                      << "@/state//"
                                      << "@/runtime/"
                                      << "@/cfg/tollivar"
                                      << "@/state/tollivar/log"
                                      << "@/runtime/tollivar.lock";
}

void FileLayoutTest::systemFolders()
{
    QFETCH(QString, configHome);
    QFETCH(QString, stateHome);
    QFETCH(QString, runtimeDir);
    setVariable("XDG_CONFIG_HOME", expand(configHome));
    setVariable("XDG_STATE_HOME", expand(stateHome));
    setVariable("XDG_RUNTIME_DIR", expand(runtimeDir));

    // With /opt/x/usr/bin as the program folder, the data folder becomes /opt/x/usr/share/ plus
    // the program's folder name, beside bin's parent rather than inside it.
    const FileLayout layout = FileLayout::system("/opt/x/usr/bin");
    QFETCH(QString, settings);
    QVERIFY(layout.isSystem());
    QCOMPARE(layout.configFile(), expand(settings) + "/config");
    QCOMPARE(layout.idFile(), expand(settings) + "/id");
    QCOMPARE(layout.certFolder(), expand(settings) + "/cert");
    QFETCH(QString, logs);
    QFETCH(QString, lock);
    QCOMPARE(layout.logFolder(), expand(logs));
    QCOMPARE(layout.lockFile(), expand(lock));
    QCOMPARE(layout.dataFolder(), QString("/opt/x/usr/share/tollivar"));
}

void FileLayoutTest::portableKeepsEverythingBesideTheProgram()
{
    // The config home and the Pictures folder are set up only to show that the portable layout
    // ignores both.
    setVariable("XDG_CONFIG_HOME", scratch->filePath("cfg"));
    QVERIFY(QDir(home).mkpath("Pictures"));
    const FileLayout layout = FileLayout::portable("/opt/t/bin");
    QVERIFY(!layout.isSystem());
    QCOMPARE(layout.configFile(), QString("/opt/t/bin/config"));
    QCOMPARE(layout.idFile(), QString("/opt/t/bin/id"));
    QCOMPARE(layout.certFolder(), QString("/opt/t/bin/cert"));
    // The log folder is a sibling of the program folder and is kept as a path through "..",
    // without cleaning.
    QCOMPARE(layout.logFolder(), QString("/opt/t/bin/../log"));
    QCOMPARE(layout.lockFile(), QString("/opt/t/bin/tollivar.lock"));
    QCOMPARE(layout.dataFolder(), QString("/opt/t/bin"));
    // The portable layout offers no folder for sharing, even though ~/Pictures exists.
    QCOMPARE(layout.firstSharedFolder(), QString());
    QString problem;
    // The problem text is checked as well, so success must not come with a message.
    QVERIFY(layout.makeFolders(&problem));
    QCOMPARE(problem, QString());
}

void FileLayoutTest::firstSharedFolderIsThePicturesFolder_data()
{
    QTest::addColumn<QStringList>("folders"); // made under the home folder
    QTest::addColumn<QByteArray>("userDirs"); // ~/.config/user-dirs.dirs; empty for none
    QTest::addColumn<QString>("expected");

    // With no user-dirs file, ~/Pictures is offered when it exists, and a home holding only
    // Documents gets nothing.
    QTest::newRow("Pictures") << QStringList{"Pictures"} << QByteArray() << "~/Pictures";
    QTest::newRow("no pictures folder") << QStringList{"Documents"} << QByteArray() << "";
    // The user-dirs entry, with $HOME replaced by the home folder, wins over ~/Pictures even when
    // both folders exist.
    QTest::newRow("named by xdg-user-dirs")
        << QStringList{"Pictures", "Bilder"} << QByteArray("XDG_PICTURES_DIR=\"$HOME/Bilder\"\n")
        << "~/Bilder";
    // A named folder that does not exist is not offered.
    QTest::newRow("named but missing")
        << QStringList{} << QByteArray("XDG_PICTURES_DIR=\"$HOME/Bilder\"\n") << "";
    // xdg-user-dirs names the home folder for a folder the user turned off: sharing
    // the whole home folder would not be what anyone asked for.
    QTest::newRow("turned off") << QStringList{"Pictures"}
                                << QByteArray("XDG_PICTURES_DIR=\"$HOME/\"\n") << "";
}

void FileLayoutTest::firstSharedFolderIsThePicturesFolder()
{
    QFETCH(QStringList, folders);
    QFETCH(QByteArray, userDirs);
    for (const QString &folder : folders)
        QVERIFY(QDir(home).mkpath(folder));
    // The user-dirs file goes into the scratch home's .config, where the default config home
    // points while XDG_CONFIG_HOME is unset.
    if (!userDirs.isEmpty()) {
        QVERIFY(QDir(home).mkpath(".config"));
        QVERIFY(writeFile(home + "/.config/user-dirs.dirs", userDirs));
    }
    QFETCH(QString, expected);
    QCOMPARE(FileLayout::system("/usr/bin").firstSharedFolder(), expand(expected));
}

void FileLayoutTest::configWinsOverFirstSharedFolder_data()
{
    QTest::addColumn<QByteArray>("config"); // "<none>" means no file at all
    QTest::addColumn<QString>("folder");
    // With no config, the Pictures folder is offered; a chosen search_folder wins, an empty one
    // stays empty, and a broken file also gives an empty folder instead of Pictures.
    QTest::newRow("no config yet") << QByteArray("<none>") << "~/Pictures";
    QTest::newRow("folder chosen")
        << QByteArray(R"({"search_folder":"/srv/photos"})") << "/srv/photos";
    QTest::newRow("no folder chosen") << QByteArray(R"({"search_folder":""})") << "";
    // A broken file is the user's to mend, not a first start.
    QTest::newRow("broken config") << QByteArray("{") << "";
}

void FileLayoutTest::configWinsOverFirstSharedFolder()
{
    setVariable("XDG_CONFIG_HOME", scratch->filePath("cfg"));
    QVERIFY(QDir(home).mkpath("Pictures"));
    const FileLayout layout = FileLayout::system("/usr/bin");
    QString problem;
    // makeFolders runs first so that the settings folder exists when writeFile puts the config
    // there.
    QVERIFY2(layout.makeFolders(&problem), qPrintable(problem));
    QFETCH(QByteArray, config);
    if (config != "<none>")
        QVERIFY(writeFile(layout.configFile(), config));

    const ConfigContents loaded = loadConfig(layout);
    QFETCH(QString, folder);
    QCOMPARE(loaded.sharedFolder, expand(folder));
    QCOMPARE(loaded.server.configFile, layout.configFile());
    QCOMPARE(loaded.server.certFolder, layout.certFolder());
    // In the system layout, the program folder handed to the server is the data folder, not the
    // bin folder.
    QCOMPARE(loaded.server.programFolder, QString("/usr/share/tollivar"));
    // Every row loads with no id file present, so loadConfig must have written its fresh id to the
    // layout's id file.
    QCOMPARE(readFile(layout.idFile()), loaded.server.deviceId.toUtf8());
}

void FileLayoutTest::systemMakesItsFoldersOwnerOnly()
{
    setVariable("XDG_CONFIG_HOME", scratch->filePath("cfg"));
    setVariable("XDG_STATE_HOME", scratch->filePath("state"));
    const FileLayout layout = FileLayout::system("/usr/bin");
    QString problem;
    QVERIFY2(layout.makeFolders(&problem), qPrintable(problem));
    // Folders the layout creates get mode 700, meaning owner only; this holds for the settings
    // folder, the state folder and the log folder beneath it.
    QCOMPARE(fileMode(scratch->filePath("cfg/tollivar")), QString("700"));
    QCOMPARE(fileMode(scratch->filePath("state/tollivar")), QString("700"));
    QCOMPARE(fileMode(layout.logFolder()), QString("700"));

    // Folders that exist keep the permissions their owner gave them.
    QVERIFY(QFile::setPermissions(layout.logFolder(), QFile::ReadOwner | QFile::WriteOwner |
                                                          QFile::ExeOwner | QFile::ReadGroup |
                                                          QFile::ExeGroup));
    // A second makeFolders over existing folders must leave the 750 mode in place and still
    // succeed.
    QVERIFY(layout.makeFolders(&problem));
    QCOMPARE(fileMode(layout.logFolder()), QString("750"));

    // A file where a folder belongs.
    QVERIFY(QDir(scratch->filePath("state")).removeRecursively());
    // A plain file now sits where the state folder belongs, so making folders beneath it fails,
    // and the problem text must name that path.
    QVERIFY(writeFile(scratch->filePath("state"), "not a folder"));
    QVERIFY(!layout.makeFolders(&problem));
    QVERIFY2(problem.contains(scratch->filePath("state")), qPrintable(problem));
}

QTEST_GUILESS_MAIN(FileLayoutTest)
#include "tst_filelayout.moc"

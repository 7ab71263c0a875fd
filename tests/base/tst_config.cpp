/*
 * Drives the settings loader, the device id and the settings writer through real files, using a
 * fresh scratch folder for each case. Each case writes a config or id file, or leaves none, and
 * then calls loadConfig on the folder. It compares the resulting ServerConfig, shared folder and
 * account list with the row's values. Settings wraps the loaded contents, and its save and
 * saveWhiteList are checked by reading the written file back as JSON. FileSizeLimit lives in its
 * own block, so only the save inside that block meets the size cap and the later reads do not.
 */
#include "base/ConfigFile.h"
#include "base/DeviceId.h"
#include "base/Settings.h"
#include "tests/common/FileSizeLimit.h"
#include "tests/common/TestDirs.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <random>
#include <sys/stat.h>

namespace {

// The accounts as user name, password, user name, password, ...
QStringList flat(const QVector<Account> &accounts)
{
    // Each account adds its name and then its password, so a whole list compares against one
    // QStringList with a single QCOMPARE, and an empty password still holds its place as an empty
    // string.
    QStringList flat;
    for (const Account &account : accounts)
        flat << account.userName << account.password;
    return flat;
}

} // namespace

// QtTest runs each private slot in turn, and a slot with a _data twin runs once for every row that
// twin adds.
class ConfigTest : public QObject
{
    Q_OBJECT
private slots:
    void readsSettings_data();
    void readsSettings();
    void deviceId_data();
    void deviceId();
    void deviceIdMatchesSeedSequenceTwister();
    void modernPicturesSetting_data();
    void modernPicturesSetting();
    void saveWritesNineMembersOwnerOnly();
    void saveKeepsOldFileWhenWriteFails();
    void whiteListTakesEffectOnceWritten();
};

void ConfigTest::readsSettings_data()
{
    QTest::addColumn<QByteArray>("config"); // "<none>" means no file at all
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("discovery");
    QTest::addColumn<int>("media");
    QTest::addColumn<int>("search");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QStringList>("users");

    // The rows with no file, a JSON array or unparsable text expect this group address and the
    // ports 12003, 12004 and 12010. A parsable object, even {}, instead expects empty text and
    // zero for every member it lacks.
    const QString group = "239.255.43.21";
    QTest::newRow("no file") << QByteArray("<none>") << group << 12003 << 12004 << 12010 << ""
                             << QStringList();
    QTest::newRow("array") << QByteArray("[]") << group << 12003 << 12004 << 12010 << ""
                           << QStringList();
    QTest::newRow("broken") << QByteArray("{") << group << 12003 << 12004 << 12010 << ""
                            << QStringList();
    QTest::newRow("empty object") << QByteArray("{}") << "" << 0 << 0 << 0 << "" << QStringList();
    // A port given as the digit string "12003" reads as 0 rather than 12003, because only JSON
    // numbers count, while the numeric media and search ports 1 and 2 are kept.
    QTest::newRow("port as digit string")
        << QByteArray(R"({"dicovery_port":"12003","media_port":1,"search_port":2})") << "" << 0 << 1
        << 2 << "" << QStringList();
    // 12003.5 is not a whole number and reads as 0, while a negative whole number such as -7 is
    // kept as it stands.
    QTest::newRow("fractional port") << QByteArray(R"({"dicovery_port":12003.5,"media_port":-7})")
                                     << "" << 0 << -7 << 0 << "" << QStringList();
    // 4294967296 is 2^32, beyond the range of int, and reads as 0; 2147483647, the largest int, is
    // kept.
    QTest::newRow("port out of range")
        << QByteArray(R"({"dicovery_port":4294967296,"media_port":2147483647})") << "" << 0
        << 2147483647 << 0 << "" << QStringList();
    // The unknown member "extra" is ignored, and the one white-list pair becomes the single
    // account ann with password pw.
    QTest::newRow("full") << QByteArray(R"({"dicovery_address":"239.1.2.3","dicovery_port":5,
            "media_port":6,"search_port":7,"search_folder":"/home/u/pics","extra":1,
            "while_list":[["ann","pw"]]})")
                          << "239.1.2.3" << 5 << 6 << 7 << "/home/u/pics"
                          << QStringList{"ann", "pw"};
    // Traced: ["a","1"] gives a/1; ["b"] gives b with an empty password; [] and the bare string
    // "c" are dropped; ["d","2","3"] gives d/2 and drops the third item; [5,true] gives an account
    // whose name and password are both empty, because non-strings read as empty.
    QTest::newRow("mixed white list")
        << QByteArray(R"({"while_list":[["a","1"],["b"],[],"c",["d","2","3"],[5,true]]})") << ""
        << 0 << 0 << 0 << "" << QStringList{"a", "1", "b", "", "d", "2", "", ""};
    // A white list given as an object rather than an array yields no accounts.
    QTest::newRow("white list not an array")
        << QByteArray(R"({"while_list":{"a":"b"}})") << "" << 0 << 0 << 0 << "" << QStringList();
}

void ConfigTest::readsSettings()
{
    QFETCH(QByteArray, config);
    auto dir = makeScratchDir();
    // The file is written only for rows other than the marker, so the "no file" row really
    // exercises the missing-file path.
    if (config != "<none>")
        QVERIFY(writeFile(dir->filePath("config"), config));
    const ConfigContents loaded = loadConfig(dir->path());

    QFETCH(QString, address);
    QFETCH(int, discovery);
    QFETCH(int, media);
    QFETCH(int, search);
    QFETCH(QString, folder);
    QFETCH(QStringList, users);
    const ServerConfig &server = loaded.server;
    QCOMPARE(server.discoveryAddress, address);
    QCOMPARE(server.discoveryPort, discovery);
    QCOMPARE(server.mediaPort, media);
    QCOMPARE(server.searchPort, search);
    QCOMPARE(loaded.sharedFolder, folder);
    QCOMPARE(flat(loaded.accounts), users);
    // These paths come from the folder passed in, whatever the file held: config and cert sit
    // inside it, and the program folder is the folder itself.
    QCOMPARE(server.configFile, dir->path() + "/config");
    QCOMPARE(server.certFolder, dir->path() + "/cert");
    QCOMPARE(server.programFolder, dir->path());
}

void ConfigTest::deviceId_data()
{
    // An empty or missing id file must lead to a freshly made id, while stored text is kept
    // exactly, trailing line end included, as the "42\n" row shows.
    QTest::addColumn<QByteArray>("stored"); // "<none>" means no id file
    QTest::addColumn<bool>("keepsStored");
    QTest::newRow("no file") << QByteArray("<none>") << false;
    QTest::newRow("empty file") << QByteArray("") << false;
    QTest::newRow("digits") << QByteArray("1234567") << true;
    QTest::newRow("with line end") << QByteArray("42\n") << true;
}

void ConfigTest::deviceId()
{
    QFETCH(QByteArray, stored);
    QFETCH(bool, keepsStored);
    auto dir = makeScratchDir();
    const QString idPath = dir->filePath("id");
    if (stored != "<none>")
        QVERIFY(writeFile(idPath, stored));

    const QString first = loadConfig(dir->path()).server.deviceId;
    if (keepsStored) {
        QCOMPARE(first, QString::fromUtf8(stored));
    } else {
        // A fresh id must be the decimal form of an unsigned 32-bit value: either a lone 0, or at
        // most ten digits with no leading zero.
        QVERIFY(QRegularExpression("^[1-9][0-9]{0,9}$|^0$").match(first).hasMatch());
        // The fresh id must also be written to the id file byte for byte, with no line end.
        QCOMPARE(readFile(idPath), first.toUtf8());
    }
    // A second load must return the same id, so a freshly made id has to be persisted and then
    // read back rather than made again.
    QCOMPARE(loadConfig(dir->path()).server.deviceId, first);
}

void ConfigTest::deviceIdMatchesSeedSequenceTwister()
{
    // The seeds cover zero, one, a mixed bit pattern and the largest quint32. For each,
    // deviceIdFromSeed must equal the first output of a std::mt19937 seeded through a
    // std::seed_seq that holds that single value.
    for (quint32 seed : {0u, 1u, 0x9abcdef0u, 0xffffffffu}) {
        std::seed_seq sequence{seed};
        std::mt19937 twister(sequence);
        QCOMPARE(deviceIdFromSeed(seed), static_cast<quint32>(twister()));
    }
}

// The switch of HEIC, AVIF and WebP pictures is on only when the file says true.
void ConfigTest::modernPicturesSetting_data()
{
    QTest::addColumn<QByteArray>("config"); // "<none>" means no file at all
    QTest::addColumn<bool>("on");

    // Only a JSON true turns the switch on; the string "true" and the number 1 both read as off.
    QTest::newRow("no file") << QByteArray("<none>") << false;
    QTest::newRow("not given") << QByteArray("{}") << false;
    QTest::newRow("true") << QByteArray(R"({"modern_pictures":true})") << true;
    QTest::newRow("false") << QByteArray(R"({"modern_pictures":false})") << false;
    QTest::newRow("a string") << QByteArray(R"({"modern_pictures":"true"})") << false;
    QTest::newRow("a number") << QByteArray(R"({"modern_pictures":1})") << false;
}

void ConfigTest::modernPicturesSetting()
{
    QFETCH(QByteArray, config);
    QFETCH(bool, on);
    auto dir = makeScratchDir();
    if (config != "<none>")
        QVERIFY(writeFile(dir->filePath("config"), config));
    Settings settings(loadConfig(dir->path()));
    QCOMPARE(settings.share().modernPictures(), on);

    // Saving the flipped value proves that save writes the current switch rather than echoing what
    // was read. In the "no file" row, the file read back afterwards comes from this save.
    settings.share().setModernPictures(!on);
    QVERIFY(settings.save());
    const QJsonObject saved =
        QJsonDocument::fromJson(readFile(settings.config().configFile)).object();
    QCOMPARE(saved.value("modern_pictures"), QJsonValue(!on));
}

void ConfigTest::saveWritesNineMembersOwnerOnly()
{
    auto dir = makeScratchDir();
    // The source carries the unknown member "handmade" and the one-element pair ["b"], to show
    // what save drops and what it fills in.
    QVERIFY(writeFile(dir->filePath("config"),
                      R"({"media_port":77,"handmade":true,"while_list":[["a","1"],["b"]]})"));
    Settings settings(loadConfig(dir->path()));
    settings.share().setFolder("/home/u/new");
    QVERIFY(settings.save());

    const QString configPath = settings.config().configFile;
    const QByteArray saved = readFile(configPath);
    const QJsonObject object = QJsonDocument::fromJson(saved).object();
    // QJsonObject::keys returns keys in sorted order, so this pins the exact set of nine members.
    // "handmade" is gone, and members the source lacked, such as java_path and search_lang, have
    // been added.
    QCOMPARE(object.keys(), QStringList({"dicovery_address", "dicovery_port", "java_path",
                                         "media_port", "modern_pictures", "search_folder",
                                         "search_lang", "search_port", "while_list"}));
    // modern_pictures was absent from the source and is written out as false.
    QCOMPARE(object.value("modern_pictures"), QJsonValue(false));
    QCOMPARE(object.value("media_port").toInt(), 77);
    QCOMPARE(object.value("search_folder").toString(), QString("/home/u/new"));
    // The one-element pair comes back as ["b",""], with its empty password written out explicitly.
    QCOMPARE(QJsonDocument(object.value("while_list").toArray()).toJson(QJsonDocument::Compact),
             QByteArray(R"([["a","1"],["b",""]])"));
    // A line break followed by four spaces before the first key shows the file is written as
    // indented JSON, not compact JSON.
    QVERIFY(saved.contains("\n    \"dicovery_address\""));
    struct stat status = {};
    QCOMPARE(::stat(QFile::encodeName(configPath).constData(), &status), 0);
    // The mode from stat is masked to its permission bits; 0600 means read and write for the owner
    // alone.
    QCOMPARE(status.st_mode & 0777, 0600u);
}

void ConfigTest::saveKeepsOldFileWhenWriteFails()
{
    auto dir = makeScratchDir();
    const QByteArray original = R"({"search_folder":"/old"})";
    QVERIFY(writeFile(dir->filePath("config"), original));
    Settings settings(loadConfig(dir->path()));
    settings.share().setFolder("/new");

    QString problem;
    bool written = true;
    {
        // While full is alive, a write that goes past 16 bytes fails with "File too large", and
        // the settings file is larger than that. The block ends the limit before the checks read
        // any files.
        const FileSizeLimit full(16);
        written = settings.save(&problem);
    }

    QVERIFY(!written);
    const QString configPath = settings.config().configFile;
    // The message names the target path followed by the system's error text.
    QCOMPARE(problem, "Cannot write the settings file " + configPath + ": File too large");
    // The old bytes survive, so a failed save must leave the existing file untouched.
    QCOMPARE(readFile(configPath), original);
    // Only config and id remain, so the failed attempt leaves no extra file behind. The id file is
    // the one loadConfig wrote because none existed.
    QCOMPARE(QDir(dir->path()).entryList(QDir::Files), QStringList({"config", "id"}));
}

void ConfigTest::whiteListTakesEffectOnceWritten()
{
    auto dir = makeScratchDir();
    const QByteArray original = R"({"search_folder":"/pics","while_list":[["a","1"]]})";
    QVERIFY(writeFile(dir->filePath("config"), original));
    Settings settings(loadConfig(dir->path()));
    const QString configPath = settings.config().configFile;
    const QVector<Account> both{{"a", "1"}, {"b", "2"}};

    QString problem;
    bool written = true;
    {
        // The same 16-byte cap makes the white-list save fail as well.
        const FileSizeLimit full(16);
        written = settings.saveWhiteList(both, &problem);
    }
    QVERIFY(!written);
    QVERIFY(problem.startsWith("Cannot write the settings file"));
    // After the failed write the in-memory list still holds only the old account, so a new white
    // list takes effect only once it is on disk.
    QCOMPARE(flat(settings.whiteList().accounts()), (QStringList{"a", "1"}));
    QCOMPARE(readFile(configPath), original);

    // Without the cap the save succeeds, and both the in-memory list and the file then hold both
    // accounts.
    QVERIFY(settings.saveWhiteList(both));
    QCOMPARE(flat(settings.whiteList().accounts()), (QStringList{"a", "1", "b", "2"}));
    const QJsonObject saved = QJsonDocument::fromJson(readFile(configPath)).object();
    QCOMPARE(QJsonDocument(saved.value("while_list").toArray()).toJson(QJsonDocument::Compact),
             QByteArray(R"([["a","1"],["b","2"]])"));
    // Saving the white list keeps the file's other members, such as search_folder.
    QCOMPARE(saved.value("search_folder").toString(), QString("/pics"));
}

QTEST_GUILESS_MAIN(ConfigTest)
#include "tst_config.moc"

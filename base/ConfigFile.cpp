/*
 * Translates between the JSON configuration file and ConfigContents. loadConfig fills the paths
 * from a FileLayout, establishes the device id, then parses the file and lets applyConfig copy
 * each key into the contents, with readPort and readWhiteList turning malformed values into 0 or
 * skipping them. writeConfig builds the same keys back through configObject and whiteListPairs and
 * writes them through a QSaveFile, so the old file stays in place until commit succeeds. On each
 * failure path failSave logs the reason and fills the caller's problem text.
 */
#include "base/ConfigFile.h"

#include "base/DeviceId.h"
#include "base/PasswordMask.h"

#include <QDebug>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <cmath>
#include <limits>

namespace {

// A port must be a JSON number with no fraction that fits in an int; anything else gives 0. For
// example 12004.0 gives 12004, while 80.5, the string "80" and 3e10 each give 0. The range check
// comes before the cast because converting an out-of-range double to int is undefined.
int readPort(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (!value.isDouble())
        return 0;
    const double number = value.toDouble();
    if (std::trunc(number) != number || number < std::numeric_limits<int>::min() ||
        number > std::numeric_limits<int>::max())
        return 0;
    return static_cast<int>(number);
}

QVector<Account> readWhiteList(const QJsonArray &entries)
{
    QVector<Account> accounts;
    for (const QJsonValue &entry : entries) {
        // An entry that is not an array becomes an empty array here and is skipped. Elements past
        // the second are ignored, and a non-string name or password reads as an empty text.
        const QJsonArray pair = entry.toArray();
        if (pair.isEmpty())
            continue;
        const QString user = pair.at(0).toString();
        if (pair.size() == 1) {
            accounts.append({user, QString()});
            qDebug() << "add to while list user:" << user;
            continue;
        }
        accounts.append({user, pair.at(1).toString()});
        qDebug() << "add to while list user: " << user;
        qDebug() << "add to while list pass: " << passwordMask;
    }
    return accounts;
}

// A key missing from the file replaces the ServerConfig default with an empty text or 0 rather
// than keeping it; modern_pictures alone falls back to false.
void applyConfig(const QJsonObject &object, ConfigContents &contents)
{
    ServerConfig &config = contents.server;
    config.discoveryAddress = object.value("dicovery_address").toString();
    config.discoveryPort = readPort(object, "dicovery_port");
    config.mediaPort = readPort(object, "media_port");
    contents.sharedFolder = object.value("search_folder").toString();
    config.searchLang = object.value("search_lang").toString();
    config.searchPort = readPort(object, "search_port");
    config.javaPath = object.value("java_path").toString();
    contents.accounts = readWhiteList(object.value("while_list").toArray());
    contents.modernPictures = object.value("modern_pictures").toBool(false);
}

// Every account is written as a two-element pair, so an entry read with only a user name comes
// back with an empty password.
QJsonArray whiteListPairs(const QVector<Account> &accounts)
{
    QJsonArray pairs;
    for (const Account &account : accounts)
        pairs.append(QJsonArray{account.userName, account.password});
    return pairs;
}

// Uses the same keys as applyConfig, so a written file reads back to the same values. The id and
// the folder paths are not stored; they come from the layout on each load.
QJsonObject configObject(const ConfigContents &contents)
{
    const ServerConfig &config = contents.server;
    return {
        {"dicovery_address", config.discoveryAddress},
        {"dicovery_port", config.discoveryPort},
        {"media_port", config.mediaPort},
        {"search_folder", contents.sharedFolder},
        {"search_lang", config.searchLang},
        {"search_port", config.searchPort},
        {"java_path", config.javaPath},
        {"while_list", whiteListPairs(contents.accounts)},
        {"modern_pictures", contents.modernPictures},
    };
}

// Writes all of `bytes`, resuming after short writes; false once the file takes no more,
// with the file's error saying why.
bool writeAll(QSaveFile &file, const QByteArray &bytes)
{
    qint64 written = 0;
    while (written < bytes.size()) {
        const qint64 count = file.write(bytes.constData() + written, bytes.size() - written);
        // A count of 0 is treated as a failure, which keeps the loop from spinning on a device
        // that accepts nothing.
        if (count <= 0)
            return false;
        written += count;
    }
    return true;
}

// Always returns false, so each failure path in writeConfig can return its result directly.
bool failSave(const QString &path, const QString &reason, QString *problem)
{
    qWarning() << "Cannot write config file" << path << reason;
    if (problem)
        *problem = QStringLiteral("Cannot write the settings file %1: %2").arg(path, reason);
    return false;
}

} // namespace

ConfigContents loadConfig(const FileLayout &layout)
{
    ConfigContents contents;
    ServerConfig &config = contents.server;
    config.programFolder = layout.dataFolder();
    config.configFile = layout.configFile();
    config.certFolder = layout.certFolder();
    const QString idPath = layout.idFile();
    qDebug() << "Id: " << idPath;
    qDebug() << "Config: " << config.configFile;
    qDebug() << "Cert: " << config.certFolder;

    // The id is established before the file is read, so the id exists even when the configuration
    // is invalid.
    config.deviceId = establishDeviceId(idPath);

    QFile file(config.configFile);
    const bool opened = file.open(QIODevice::ReadOnly);
    // A file that cannot be opened is parsed as empty bytes, which is not an object, so it takes
    // the same path as invalid JSON.
    const QJsonDocument document = QJsonDocument::fromJson(opened ? file.readAll() : QByteArray());
    if (!document.isObject()) {
        qWarning() << "Invalid config file";
        // Only a missing file gets the layout's first shared folder; a file that exists but cannot
        // be read or parsed leaves the shared folder empty.
        if (!file.exists())
            contents.sharedFolder = layout.firstSharedFolder();
        return contents;
    }
    applyConfig(document.object(), contents);
    return contents;
}

ConfigContents loadConfig(const QString &applicationDir)
{
    return loadConfig(FileLayout::portable(applicationDir));
}

bool writeConfig(const ConfigContents &contents, QString *problem)
{
    const QString &path = contents.server.configFile;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return failSave(path, file.errorString(), problem);
    // The permissions are set before any bytes, passwords included, are written.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QByteArray bytes = QJsonDocument(configObject(contents)).toJson();
    if (!writeAll(file, bytes)) {
        // The reason is read before cancelWriting, so the message reports the failed write.
        const QString reason = file.errorString();
        file.cancelWriting();
        return failSave(path, reason, problem);
    }
    // commit replaces the target with the written file; if it fails, the old file is left as it
    // was.
    if (!file.commit())
        return failSave(path, file.errorString(), problem);
    return true;
}

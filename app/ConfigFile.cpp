/*
 * Moves settings between the process-wide globals and a JSON object at configPath. loadConfig sets
 * the folder paths and device id, then hands the parsed object to applyConfig; saveConfig writes
 * every global back in one object. In JSON the white list is an array of [user, password] pairs;
 * in memory it is a flat list alternating user and password, which whiteListPairs turns back into
 * pairs.
 */
#include "app/ConfigFile.h"

#include "app/DeviceId.h"
#include "app/PasswordMask.h"
#include "app/Settings.h"

#include <QDebug>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <cmath>
#include <limits>

namespace {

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

void readWhiteList(const QJsonArray &entries)
{
    whiteList.clear();
    for (const QJsonValue &entry : entries) {
        const QJsonArray pair = entry.toArray();
        // A non-array entry also lands here, since toArray() then yields an empty array.
        if (pair.isEmpty())
            continue;
        const QString user = pair.at(0).toString();
        whiteList << user;
        // A pair holding only a user gets an empty password, which keeps the flat list
        // alternating.
        if (pair.size() == 1) {
            whiteList << QString();
            qDebug() << "add to while list user:" << user;
            continue;
        }
        const QString password = pair.at(1).toString();
        whiteList << password;
        qDebug() << "add to while list user: " << user;
        qDebug() << "add to while list pass: " << passwordMask;
    }
}

void applyConfig(const QJsonObject &config)
{
    // A key missing from the file leaves an empty string or a port of 0, not the defaults from
    // resetSettings().
    discoveryAddress = config.value("dicovery_address").toString();
    discoveryPort = readPort(config, "dicovery_port");
    mediaPort = readPort(config, "media_port");
    storeSearchFolder(config.value("search_folder").toString());
    searchLang = config.value("search_lang").toString();
    searchPort = readPort(config, "search_port");
    javaPath = config.value("java_path").toString();
    readWhiteList(config.value("while_list").toArray());
}

QJsonArray whiteListPairs()
{
    QJsonArray pairs;
    // A trailing unpaired entry is dropped: with five entries, pairs are made from 0–1 and 2–3
    // only.
    for (int i = 0; i + 1 < whiteList.size(); i += 2)
        pairs.append(QJsonArray{whiteList.at(i), whiteList.at(i + 1)});
    return pairs;
}

} // namespace

void loadConfig(const QString &applicationDir)
{
    appDir = applicationDir;
    configPath = applicationDir + "/config";
    certFolder = applicationDir + "/cert";
    const QString idPath = applicationDir + "/id";
    qDebug() << "Id: " << idPath;
    qDebug() << "Config: " << configPath;
    qDebug() << "Cert: " << certFolder;

    // Done before the file is read, so the id is set even when the config is missing or invalid.
    deviceId = establishDeviceId(idPath);

    QFile file(configPath);
    // A missing or unreadable file gives no bytes and so no object, which ends in the warning
    // below with the globals untouched.
    file.open(QIODevice::ReadOnly);
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (!document.isObject()) {
        qWarning() << "Invalid config file";
        return;
    }
    applyConfig(document.object());
}

bool saveConfig(const QString &folder)
{
    // Stored first, so the new folder takes effect even when writing fails.
    storeSearchFolder(folder);
    const QJsonObject config{
        {"dicovery_address", discoveryAddress},
        {"dicovery_port", discoveryPort},
        {"media_port", mediaPort},
        {"search_folder", folder},
        {"search_lang", searchLang},
        {"search_port", searchPort},
        {"java_path", javaPath},
        {"while_list", whiteListPairs()},
    };
    QSaveFile file(configPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        qWarning() << "Cannot write config file" << configPath << file.errorString();
        return false;
    }
    // Set before any bytes, including the passwords, are written.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QByteArray bytes = QJsonDocument(config).toJson();
    // QSaveFile does not notice every short write by itself, so check the count too.
    if (file.write(bytes) != bytes.size())
        file.cancelWriting();
    if (!file.commit()) {
        qWarning() << "Cannot write config file" << configPath << file.errorString();
        return false;
    }
    return true;
}

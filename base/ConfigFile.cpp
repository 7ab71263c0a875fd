#include "base/ConfigFile.h"

#include "base/DeviceId.h"
#include "base/PasswordMask.h"
#include "base/Settings.h"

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

QVector<Account> readWhiteList(const QJsonArray &entries)
{
    QVector<Account> accounts;
    for (const QJsonValue &entry : entries) {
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

void applyConfig(const QJsonObject &config)
{
    discoveryAddress = config.value("dicovery_address").toString();
    discoveryPort = readPort(config, "dicovery_port");
    mediaPort = readPort(config, "media_port");
    storeSearchFolder(config.value("search_folder").toString());
    searchLang = config.value("search_lang").toString();
    searchPort = readPort(config, "search_port");
    javaPath = config.value("java_path").toString();
    whiteList.setAccounts(readWhiteList(config.value("while_list").toArray()));
    storeModernPictures(config.value("modern_pictures").toBool(false));
}

QJsonArray whiteListPairs(const QVector<Account> &accounts)
{
    QJsonArray pairs;
    for (const Account &account : accounts)
        pairs.append(QJsonArray{account.userName, account.password});
    return pairs;
}

// Writes all of `bytes`, resuming after short writes; false once the file takes no more,
// with the file's error saying why.
bool writeAll(QSaveFile &file, const QByteArray &bytes)
{
    qint64 written = 0;
    while (written < bytes.size()) {
        const qint64 count = file.write(bytes.constData() + written, bytes.size() - written);
        if (count <= 0)
            return false;
        written += count;
    }
    return true;
}

bool failSave(const QString &reason, QString *problem)
{
    qWarning() << "Cannot write config file" << configPath << reason;
    if (problem)
        *problem = QStringLiteral("Cannot write the settings file %1: %2").arg(configPath, reason);
    return false;
}

bool writeConfig(const QString &folder, const QVector<Account> &accounts, QString *problem)
{
    const QJsonObject config{
        {"dicovery_address", discoveryAddress},
        {"dicovery_port", discoveryPort},
        {"media_port", mediaPort},
        {"search_folder", folder},
        {"search_lang", searchLang},
        {"search_port", searchPort},
        {"java_path", javaPath},
        {"while_list", whiteListPairs(accounts)},
        {"modern_pictures", modernPictures()},
    };
    QSaveFile file(configPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return failSave(file.errorString(), problem);
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QByteArray bytes = QJsonDocument(config).toJson();
    if (!writeAll(file, bytes)) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return failSave(reason, problem);
    }
    if (!file.commit())
        return failSave(file.errorString(), problem);
    return true;
}

} // namespace

void loadConfig(const FileLayout &layout)
{
    appDir = layout.dataFolder();
    configPath = layout.configFile();
    certFolder = layout.certFolder();
    const QString idPath = layout.idFile();
    qDebug() << "Id: " << idPath;
    qDebug() << "Config: " << configPath;
    qDebug() << "Cert: " << certFolder;

    deviceId = establishDeviceId(idPath);

    QFile file(configPath);
    const bool opened = file.open(QIODevice::ReadOnly);
    const QJsonDocument document = QJsonDocument::fromJson(opened ? file.readAll() : QByteArray());
    if (!document.isObject()) {
        qWarning() << "Invalid config file";
        if (!file.exists())
            storeSearchFolder(layout.firstSharedFolder());
        return;
    }
    applyConfig(document.object());
}

void loadConfig(const QString &applicationDir)
{
    loadConfig(FileLayout::portable(applicationDir));
}

bool saveConfig(const QString &folder, QString *problem)
{
    storeSearchFolder(folder);
    return writeConfig(folder, whiteList.accounts(), problem);
}

bool saveModernPictures(bool on, QString *problem)
{
    storeModernPictures(on);
    return writeConfig(searchFolder(), whiteList.accounts(), problem);
}

bool saveWhiteList(const QVector<Account> &accounts, QString *problem)
{
    if (!writeConfig(searchFolder(), accounts, problem))
        return false;
    whiteList.setAccounts(accounts);
    return true;
}

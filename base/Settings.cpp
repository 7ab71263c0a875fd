#include "base/Settings.h"

#include <QMutex>
#include <QMutexLocker>

#include <atomic>

QString appDir;
QString discoveryAddress;
int discoveryPort;
int mediaPort;
QString searchLang;
int searchPort;
QString javaPath;
WhiteList whiteList;
QString deviceId;
QString configPath;
QString certFolder;

namespace {
QMutex searchFolderMutex;
QString searchFolderValue;
std::atomic<bool> modernPicturesValue{false};

struct InitialValues
{
    InitialValues() { resetSettings(); }
} initialValues;
} // namespace

QString searchFolder()
{
    QMutexLocker lock(&searchFolderMutex);
    return searchFolderValue;
}

void storeSearchFolder(const QString &folder)
{
    QMutexLocker lock(&searchFolderMutex);
    searchFolderValue = folder;
}

bool modernPictures()
{
    return modernPicturesValue;
}

void storeModernPictures(bool on)
{
    modernPicturesValue = on;
}

QString getDeviceId()
{
    return deviceId;
}

void resetSettings()
{
    appDir.clear();
    discoveryAddress = QStringLiteral("239.255.43.21");
    discoveryPort = 12003;
    mediaPort = 12004;
    storeSearchFolder(QString());
    storeModernPictures(false);
    searchLang.clear();
    searchPort = 12010;
    javaPath.clear();
    whiteList.setAccounts({});
    deviceId.clear();
    configPath.clear();
    certFolder.clear();
}

/*
 * Defines the process-wide settings, with only the search folder behind a mutex. A static object
 * calls resetSettings() during static initialisation, so the defaults hold before main().
 */
#include "app/Settings.h"

#include <QMutex>
#include <QMutexLocker>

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

struct InitialValues
{
    // The globals are defined above this object in the same file, so they are constructed before
    // it writes them.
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
    // Goes through storeSearchFolder so the mutex is held here too.
    storeSearchFolder(QString());
    searchLang.clear();
    searchPort = 12010;
    javaPath.clear();
    whiteList.setAccounts({});
    deviceId.clear();
    configPath.clear();
    certFolder.clear();
}

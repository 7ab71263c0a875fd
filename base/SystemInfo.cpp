#include "base/SystemInfo.h"

#include "base/PasswordMask.h"
#include "base/Settings.h"

#include <QDebug>
#include <QSysInfo>

namespace {

void printWhiteList()
{
    for (const QString &user : whiteList.userNames())
        qInfo() << user << ", " << passwordMask;
}

} // namespace

void logSystemInformation()
{
    qInfo() << "---------- System Information -------------";
    qInfo() << "Machine Name:" << QSysInfo::prettyProductName();
    qInfo() << "Device ID:" << getDeviceId();
    qInfo() << "Discovery Address:" << discoveryAddress;
    qInfo() << "Discovery Port:" << discoveryPort;
    qInfo() << "Media Port:" << mediaPort;
    qInfo() << "Search Path:" << searchFolder();
    qInfo() << "Search Lang:" << searchLang;
    qInfo() << "Search Port:" << searchPort;
    qInfo() << "Java Path:" << javaPath;
    qInfo() << "White List:";
    printWhiteList();
    qInfo() << "-------------------------------------------";
}

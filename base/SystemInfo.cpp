/*
 * Logs one block of info lines about the running server: the system's product name, identity,
 * ports, shared folder, search and java settings, and each white-list user name followed by the
 * mask in place of its password.
 */
#include "base/SystemInfo.h"

#include "base/PasswordMask.h"
#include "base/ServerConfig.h"
#include "base/ShareSettings.h"
#include "base/WhiteList.h"

#include <QDebug>
#include <QSysInfo>

namespace {

void printWhiteList(const WhiteList &whiteList)
{
    // userNames copies the list under its lock, so this loop works on that copy while the window
    // may replace the list.
    for (const QString &user : whiteList.userNames())
        qInfo() << user << ", " << passwordMask;
}

} // namespace

void logSystemInformation(const ServerConfig &config, const ShareSettings &share,
                          const WhiteList &whiteList)
{
    qInfo() << "---------- System Information -------------";
    // prettyProductName gives the operating system's product name, which is logged under this
    // label.
    qInfo() << "Machine Name:" << QSysInfo::prettyProductName();
    qInfo() << "Device ID:" << config.deviceId;
    qInfo() << "Discovery Address:" << config.discoveryAddress;
    qInfo() << "Discovery Port:" << config.discoveryPort;
    qInfo() << "Media Port:" << config.mediaPort;
    // The folder is read at logging time, so it shows the folder then in force rather than the one
    // loaded from the file.
    qInfo() << "Search Path:" << share.folder();
    qInfo() << "Search Lang:" << config.searchLang;
    qInfo() << "Search Port:" << config.searchPort;
    qInfo() << "Java Path:" << config.javaPath;
    qInfo() << "White List:";
    printWhiteList(whiteList);
    qInfo() << "-------------------------------------------";
}

#include "tests/common/UiSettings.h"

#include "app/ConfigFile.h"
#include "app/Settings.h"
#include "tests/common/TestDirs.h"

#include <QDir>
#include <QFile>

bool prepareUiSettings(const QString &scratchFolder)
{
    resetSettings();
    loadConfig(scratchFolder);
    // Announcements, if a test turns them on, go to the discard port of this machine,
    // away from any discovery test listening at the same time.
    discoveryAddress = "127.0.0.1";
    discoveryPort = 9;
    const QString javaFolder = scratchFolder + "/jdk";
    const QString java = javaFolder + "/java";
    const QByteArray script =
        "#!/bin/sh\necho \"$*\" >> '" + engineLaunchLog(scratchFolder).toUtf8() + "'\n";
    if (!QDir().mkpath(javaFolder) || !writeFile(java, script) ||
        !QFile::setPermissions(java, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return false;
    javaPath = javaFolder;
    return true;
}

QString engineLaunchLog(const QString &scratchFolder)
{
    return scratchFolder + "/engine-launches";
}

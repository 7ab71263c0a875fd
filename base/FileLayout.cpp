#include "base/FileLayout.h"

#include "base/PrivateFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

const QString programName = QStringLiteral("tollivar");

// An XDG base folder: the variable when it holds an absolute path (a relative one is
// invalid and ignored), otherwise its default under the home folder.
QString xdgFolder(const char *variable, const QString &defaultUnderHome)
{
    const QString value = qEnvironmentVariable(variable);
    if (QDir::isAbsolutePath(value))
        return QDir::cleanPath(value);
    return QDir::homePath() + "/" + defaultUnderHome;
}

// The user's pictures folder (xdg-user-dirs), when it exists and is not the home folder
// itself, which xdg-user-dirs names for a folder the user turned off.
QString picturesFolder()
{
    const QString pictures =
        QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
    if (pictures.isEmpty() || !QFileInfo(pictures).isDir() ||
        pictures == QDir::cleanPath(QDir::homePath()))
        return QString();
    return pictures;
}

} // namespace

FileLayout FileLayout::portable(const QString &programFolder)
{
    FileLayout layout;
    layout.configFolder = programFolder;
    layout.logs = programFolder + "/../log";
    layout.lock = programFolder + "/tollivar.lock";
    layout.data = programFolder;
    return layout;
}

FileLayout FileLayout::system(const QString &programFolder)
{
    FileLayout layout;
    layout.systemLayout = true;
    layout.configFolder = xdgFolder("XDG_CONFIG_HOME", ".config") + "/" + programName;
    layout.logs = xdgFolder("XDG_STATE_HOME", ".local/state") + "/" + programName + "/log";
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const bool hasRuntime = QDir::isAbsolutePath(runtime) && QFileInfo(runtime).isDir();
    layout.lock = (hasRuntime ? QDir::cleanPath(runtime) : layout.configFolder) + "/tollivar.lock";
    layout.data = QDir::cleanPath(programFolder + "/../share/" + programName);
    layout.firstShared = picturesFolder();
    return layout;
}

bool FileLayout::makeFolders(QString *problem) const
{
    if (!systemLayout)
        return true;
    for (const QString &folder : {configFolder, QFileInfo(logs).path(), logs}) {
        if (!makePrivateFolder(folder)) {
            *problem = QStringLiteral("Cannot make the folder %1").arg(folder);
            return false;
        }
    }
    return true;
}

#pragma once

#include <QString>

// Where the program keeps its files; decided once at start-up and handed to whoever
// needs a path.
//
// Portable: everything beside the executable (config, id, cert/, the lock, kesto.jar,
// logo.png), the logs in "log" beside the executable's folder.
// System: what the user's copy writes lives in the user's XDG folders (config, id and
// cert/ in $XDG_CONFIG_HOME/tollivar, the logs in $XDG_STATE_HOME/tollivar/log, the lock
// in $XDG_RUNTIME_DIR), and the program's own files are read from share/tollivar beside
// the executable's bin folder (/usr/share/tollivar for /usr/bin/tollivar). Nothing is
// written near the program.
class FileLayout
{
public:
    static FileLayout portable(const QString &programFolder);
    // The XDG folders of the process environment (HOME and the XDG_* variables).
    static FileLayout system(const QString &programFolder);

    bool isSystem() const { return systemLayout; }
    QString configFile() const { return configFolder + "/config"; }
    QString idFile() const { return configFolder + "/id"; }
    QString certFolder() const { return configFolder + "/cert"; }
    QString logFolder() const { return logs; }
    QString lockFile() const { return lock; }
    // The program's own read-only files: kesto.jar and logo.png.
    QString dataFolder() const { return data; }
    // The shared folder before any configuration exists: in the system layout the
    // user's pictures folder, when there is one; none in the portable layout.
    QString firstSharedFolder() const { return firstShared; }

    // Makes the missing folders this layout writes to, readable by the owner only. The
    // portable layout makes none: its folders belong to the installation. On failure
    // `problem` says which folder could not be made.
    bool makeFolders(QString *problem) const;

private:
    FileLayout() = default;

    bool systemLayout = false;
    QString configFolder;
    QString logs;
    QString lock;
    QString data;
    QString firstShared;
};

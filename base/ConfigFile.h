#pragma once

#include "base/FileLayout.h"
#include "base/ServerConfig.h"
#include "base/WhiteList.h"

#include <QString>
#include <QVector>

// What the configuration file holds: the configuration fixed for a run, and the values
// the window may change while the program runs (Settings then keeps them).
struct ConfigContents
{
    ServerConfig server;
    QString sharedFolder;
    bool modernPictures = false;
    QVector<Account> accounts;
};

// Reads the layout's configuration file and establishes the device id kept in its id
// file. Without a configuration file the shared folder is the layout's first one.
ConfigContents loadConfig(const FileLayout &layout);
// The same for the portable layout of a program folder.
ConfigContents loadConfig(const QString &applicationDir);

// Writes `contents` to its configuration file, server.configFile. The new file replaces
// the old one atomically and is readable by the owner only (it holds the white-list
// passwords). Returns false when the file could not be written; the old file is then
// left as it was, and `problem`, when given, says why in words for the user.
bool writeConfig(const ConfigContents &contents, QString *problem = nullptr);

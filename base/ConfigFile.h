#pragma once

#include "base/FileLayout.h"
#include "base/WhiteList.h"

#include <QString>

// Reads the settings from the layout's configuration file and establishes the device id
// kept in its id file. Without a configuration file the shared folder is the layout's
// first one. Called once at start-up, before any other thread exists.
void loadConfig(const FileLayout &layout);
// The same for the portable layout of a program folder.
void loadConfig(const QString &applicationDir);

// Sets the search folder and rewrites the whole configuration file. The new file
// replaces the old one atomically and is readable by the owner only (it holds the
// white-list passwords). Returns false when the file could not be written; the old
// file is then left as it was, and `problem`, when given, says why in words for the user.
bool saveConfig(const QString &folder, QString *problem = nullptr);

// Turns the sharing of HEIC, HEIF, AVIF and WebP pictures on or off and rewrites the
// configuration file, like saveConfig().
bool saveModernPictures(bool on, QString *problem = nullptr);

// Rewrites the configuration file, like saveConfig(), with `accounts` as its white list,
// and puts them in force only once the file is written. On failure the white list in
// memory and the file both stay as they were.
bool saveWhiteList(const QVector<Account> &accounts, QString *problem = nullptr);

#pragma once

#include <QString>

// Reads the settings from appDir + "/config" and establishes the device id kept in
// appDir + "/id". Called once at start-up, before any other thread exists.
void loadConfig(const QString &applicationDir);

// Sets the search folder and rewrites the whole configuration file. The new file
// replaces the old one atomically and is readable by the owner only (it holds the
// white-list passwords). Returns false when the file could not be written; the old
// file is then left as it was.
bool saveConfig(const QString &folder);

#pragma once

#include "app/WhiteList.h"

#include <QString>

// Process-wide settings. They are written once by loadConfig() on the main thread
// before any other thread exists and are read-only afterwards, except the search
// folder, which the window may replace at any time and which is therefore reached
// only through searchFolder() / storeSearchFolder(), and the white list, which the
// window may replace too and which guards itself.

// The folder of the program's own read-only files (kesto.jar).
extern QString appDir;
extern QString discoveryAddress;
extern int discoveryPort;
extern int mediaPort;
extern QString searchLang;
extern int searchPort;
extern QString javaPath;
extern WhiteList whiteList;
extern QString deviceId;
extern QString configPath;
extern QString certFolder;

// A consistent copy of the current search folder; safe from any thread.
QString searchFolder();
// Replaces the search folder; safe against concurrent searchFolder() readers.
void storeSearchFolder(const QString &folder);

QString getDeviceId();

// Puts every setting back to its value before loadConfig(); used by tests.
void resetSettings();

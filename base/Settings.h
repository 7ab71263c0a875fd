#pragma once

#include "base/WhiteList.h"

#include <QString>

// Process-wide settings. They are written once by loadConfig() on the main thread
// before any other thread exists and are read-only afterwards, except the search
// folder and the modern pictures switch, which the window may change at any time and
// which are therefore reached only through their functions below, and the white list,
// which the window may replace too and which guards itself.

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

// Whether HEIC, HEIF, AVIF and WebP pictures are shared too; safe from any thread.
bool modernPictures();
void storeModernPictures(bool on);

QString getDeviceId();

// Puts every setting back to its value before loadConfig(); used by tests.
void resetSettings();

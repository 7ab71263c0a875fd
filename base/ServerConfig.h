#pragma once

#include <QString>

// What the configuration says for this run: read once at start-up and fixed afterwards.
// Start-up hands it, or the part each needs, to whoever uses it. What the window may
// change while the program runs has owners of its own (ShareSettings, WhiteList).
// The initial values are those in force without a configuration file.
struct ServerConfig
{
    // Multicast group and port of the discovery announcement.
    QString discoveryAddress = QStringLiteral("239.255.43.21");
    int discoveryPort = 12003;
    // The port phones connect to; 0: a free one the system picks.
    int mediaPort = 12004;
    // Language of the document index; empty: the engine's default.
    QString searchLang;
    // The local port the search engine connects back to; 0: a free one.
    int searchPort = 12010;
    // The folder of the java program; empty: java from PATH.
    QString javaPath;
    // This server's identity, kept in its id file.
    QString deviceId;
    // The configuration file itself, rewritten when the window changes a setting.
    QString configFile;
    // The folder of the TLS files.
    QString certFolder;
    // The folder of the program's own read-only files (kesto.jar, logo.png).
    QString programFolder;
};

#pragma once

#include "base/ConfigFile.h"
#include "base/ServerConfig.h"
#include "base/ShareSettings.h"
#include "base/WhiteList.h"

#include <QString>
#include <QVector>

// The program's settings while it runs: the configuration fixed at start-up, the owners
// of what the window may change (the shared folder and picture switch, the white list),
// and the configuration file they are saved to. Made once by main; each part goes to
// whoever needs it. Saving happens on the main thread.
class Settings
{
public:
    explicit Settings(const ConfigContents &loaded);
    Settings(const Settings &) = delete;
    Settings &operator=(const Settings &) = delete;

    const ServerConfig &config() const { return fixed; }
    ShareSettings &share() { return shared; }
    const ShareSettings &share() const { return shared; }
    WhiteList &whiteList() { return accounts; }
    const WhiteList &whiteList() const { return accounts; }

    // Rewrites the whole configuration file with the values in force (see writeConfig()).
    bool save(QString *problem = nullptr) const;
    // Rewrites it with `newAccounts` as its white list, and puts them in force only once
    // the file is written. On failure the white list and the file stay as they were.
    bool saveWhiteList(const QVector<Account> &newAccounts, QString *problem = nullptr);

private:
    ConfigContents contents(const QVector<Account> &withAccounts) const;

    const ServerConfig fixed;
    ShareSettings shared;
    WhiteList accounts;
};

/*
 * Builds the fixed server config, the share settings and the white list from the loaded contents,
 * and saves by reassembling a ConfigContents from them for writeConfig.
 */
#include "base/Settings.h"

Settings::Settings(const ConfigContents &loaded)
    : fixed(loaded.server), shared(loaded.sharedFolder, loaded.modernPictures),
      accounts(loaded.accounts)
{
}

bool Settings::save(QString *problem) const
{
    return writeConfig(contents(accounts.accounts()), problem);
}

bool Settings::saveWhiteList(const QVector<Account> &newAccounts, QString *problem)
{
    // The file is written first, and the in-memory list is replaced only when that succeeds.
    if (!writeConfig(contents(newAccounts), problem))
        return false;
    accounts.setAccounts(newAccounts);
    return true;
}

ConfigContents Settings::contents(const QVector<Account> &withAccounts) const
{
    return {fixed, shared.folder(), shared.modernPictures(), withAccounts};
}

/*
 * Every read and write copies the list under the mutex; userNames builds its result from such a
 * copy.
 */
#include "base/WhiteList.h"

#include <QMutexLocker>

QVector<Account> WhiteList::accounts() const
{
    QMutexLocker lock(&mutex);
    return list;
}

void WhiteList::setAccounts(const QVector<Account> &accounts)
{
    QMutexLocker lock(&mutex);
    list = accounts;
}

QStringList WhiteList::userNames() const
{
    QStringList names;
    // The lock is held only while accounts() copies the list, not while the names are collected.
    for (const Account &account : accounts())
        names << account.userName;
    return names;
}

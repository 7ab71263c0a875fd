#pragma once

#include <QMutex>
#include <QString>
#include <QStringList>
#include <QVector>

// One phone account: the user name a phone logs in with and its password in clear.
struct Account
{
    QString userName;
    QString password;
};

inline bool operator==(const Account &a, const Account &b)
{
    return a.userName == b.userName && a.password == b.password;
}

// The accounts phones may log in with, shared between the window, which replaces
// them, and the connection threads, which check every login against them. An empty
// list admits every phone. Safe from any thread.
class WhiteList
{
public:
    explicit WhiteList(const QVector<Account> &accounts = {}) : list(accounts) {}

    QVector<Account> accounts() const;
    void setAccounts(const QVector<Account> &accounts);
    QStringList userNames() const;

private:
    mutable QMutex mutex;
    QVector<Account> list;
};

#pragma once

#include "ui/AccountModel.h"
#include "ui/RefusedLoginModel.h"

#include <QObject>
#include <QString>

#include <functional>

class Settings;

// Who may log in, as the window's accounts panel shows it: the phone accounts (user
// names) and the logins they turned away lately.
class PhoneAccess : public QObject
{
    Q_OBJECT
    Q_PROPERTY(AccountModel *accounts READ accounts CONSTANT)
    Q_PROPERTY(RefusedLoginModel *refusedLogins READ refusedLogins CONSTANT)

public:
    // Milliseconds since the epoch; dates the refused logins.
    using Clock = std::function<qint64()>;

    // settings must outlive it.
    explicit PhoneAccess(Settings &settings, QObject *parent = nullptr);

    AccountModel *accounts() { return &accountList; }
    RefusedLoginModel *refusedLogins() { return &refusedList; }
    // Replaces the clock that dates the refused logins; for tests.
    void setClock(Clock newClock) { clock = std::move(newClock); }

    void onLoginRefused(const QString &name, const QString &address);

private:
    AccountModel accountList;
    RefusedLoginModel refusedList;
    Clock clock;
};

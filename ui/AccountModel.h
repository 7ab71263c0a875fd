#pragma once

#include "base/WhiteList.h"

class Settings;

#include <QAbstractListModel>
#include <QStringList>

// The phone accounts as the window lists and changes them: user names only, never
// passwords. Every change is saved to the configuration file first and is in force
// for the next login as soon as it is saved; a change that cannot be saved changes
// nothing.
class AccountModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
public:
    enum Role
    {
        NameRole = Qt::UserRole + 1
    };

    // Starts with the accounts of the white list in force; settings must outlive it.
    explicit AccountModel(Settings &settings, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Adds and saves the account. Returns what went wrong, or an empty text.
    Q_INVOKABLE QString add(const QString &name, const QString &password);
    // Removes and saves the account in `row`. Returns what went wrong, or an empty text.
    Q_INVOKABLE QString remove(int row);
    // A freshly generated password to offer for a new account.
    Q_INVOKABLE QString newPassword() const;

signals:
    void countChanged();
    // After every attempt to save: what went wrong, or an empty text.
    void sigSaved(const QString &problem);

private:
    // Why no account named `name` can be added, in words for the user; empty if it can.
    QString nameProblem(const QString &name) const;
    QString save(const QVector<Account> &accounts);

    Settings &settings;
    QStringList names;
};

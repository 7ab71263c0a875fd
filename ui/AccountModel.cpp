/*
 * Keeps the account user names in memory, in the same order as the white list held by Settings,
 * and changes them only after a save succeeds. add and remove build the whole new account list
 * from the settings, hand it to save, and report the outcome through sigSaved. Only when the save
 * succeeded do they update names, inside the model's insert or remove notifications, and emit
 * countChanged. Problems come back as text meant for the user.
 */
#include "ui/AccountModel.h"

#include "base/Settings.h"
#include "ui/PasswordGenerator.h"

#include <QDebug>

namespace {
// The phone sends the user name behind a one-byte length.
constexpr int maxNameBytes = 255;
} // namespace

AccountModel::AccountModel(Settings &settings, QObject *parent)
    : QAbstractListModel(parent), settings(settings), names(settings.whiteList().userNames())
{
}

int AccountModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: a valid parent has no child rows.
    return parent.isValid() ? 0 : names.size();
}

QVariant AccountModel::data(const QModelIndex &index, int role) const
{
    // Only NameRole answers; any other role, or a row out of range, gives an empty QVariant.
    if (!index.isValid() || index.row() >= names.size() || role != NameRole)
        return {};
    return names.at(index.row());
}

QHash<int, QByteArray> AccountModel::roleNames() const
{
    return {{NameRole, "name"}};
}

QString AccountModel::nameProblem(const QString &name) const
{
    if (name.isEmpty())
        return tr("Enter a user name.");
    // Counted in UTF-8 bytes, not characters: 128 two-byte characters make 256 bytes and are
    // refused.
    if (name.toUtf8().size() > maxNameBytes)
        return tr("The user name is too long: a phone can send at most %1 bytes.")
            .arg(maxNameBytes);
    // An exact, case-sensitive match against the names already listed.
    if (names.contains(name))
        return tr("There is an account with this user name already.");
    return QString();
}

QString AccountModel::add(const QString &name, const QString &password)
{
    QString problem = nameProblem(name);
    // The password is checked only when the name is acceptable, so a name problem is the one
    // reported.
    if (problem.isEmpty() && password.isEmpty())
        problem = tr("Enter a password.");
    if (!problem.isEmpty())
        return problem;
    // The new account goes at the end of the saved list, which is why the row is inserted at
    // names.size().
    problem = save(settings.whiteList().accounts() << Account{name, password});
    if (!problem.isEmpty())
        return problem;
    beginInsertRows(QModelIndex(), names.size(), names.size());
    names.append(name);
    endInsertRows();
    emit countChanged();
    qInfo() << "Account added:" << name;
    return problem;
}

QString AccountModel::remove(int row)
{
    QVector<Account> accounts = settings.whiteList().accounts();
    // The row must name the same account in both lists; if the saved list was changed elsewhere,
    // the names differ and nothing is removed.
    const bool listed = row >= 0 && row < names.size() && row < accounts.size() &&
                        accounts.at(row).userName == names.at(row);
    if (!listed)
        return tr("There is no such account.");
    accounts.remove(row);
    const QString problem = save(accounts);
    if (!problem.isEmpty())
        return problem;
    beginRemoveRows(QModelIndex(), row, row);
    const QString name = names.takeAt(row);
    endRemoveRows();
    emit countChanged();
    qInfo() << "Account removed:" << name;
    return problem;
}

QString AccountModel::newPassword() const
{
    return generatePassword();
}

QString AccountModel::save(const QVector<Account> &accounts)
{
    QString problem;
    settings.saveWhiteList(accounts, &problem);
    // Emitted on success too, with an empty text.
    emit sigSaved(problem);
    return problem;
}

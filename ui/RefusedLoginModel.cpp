#include "ui/RefusedLoginModel.h"

int RefusedLoginModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : rows.size();
}

QVariant RefusedLoginModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rows.size())
        return {};
    const RefusedLogin &row = rows.at(index.row());
    switch (role) {
    case NameRole:
        return row.name;
    case AddressRole:
        return row.address;
    case TimeRole:
        return row.time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    default:
        return {};
    }
}

QHash<int, QByteArray> RefusedLoginModel::roleNames() const
{
    return {{NameRole, "name"}, {AddressRole, "address"}, {TimeRole, "time"}};
}

void RefusedLoginModel::add(const RefusedLogin &login)
{
    if (rows.size() == capacity) {
        beginRemoveRows(QModelIndex(), capacity - 1, capacity - 1);
        rows.removeLast();
        endRemoveRows();
    }
    beginInsertRows(QModelIndex(), 0, 0);
    rows.prepend(login);
    endInsertRows();
}

/*
 * Keeps the connected phones as a flat list model for the screens; adding and removing wrap each
 * change in begin/end calls so that attached views update the single row concerned.
 */
#include "ui/ClientModel.h"

int ClientModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : rows.size();
}

QVariant ClientModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rows.size())
        return {};
    const ClientItem &row = rows.at(index.row());
    switch (role) {
    case NameRole:
        return row.name;
    case AddressRole:
        return row.address;
    default:
        return {};
    }
}

QHash<int, QByteArray> ClientModel::roleNames() const
{
    // The screens read the address under the role name "ip", not "address".
    return {{NameRole, "name"}, {AddressRole, "ip"}};
}

void ClientModel::addClient(const ClientItem &item)
{
    // A repeated connect with the same name and address is ignored, so the list never holds two
    // equal rows.
    if (rows.contains(item))
        return;
    beginInsertRows(QModelIndex(), rows.size(), rows.size());
    rows.append(item);
    endInsertRows();
}

void ClientModel::removeClient(const ClientItem &item)
{
    const int row = rows.indexOf(item);
    if (row < 0)
        return;
    // Since addClient never lets in a second equal row, at most one row matches and goes.
    beginRemoveRows(QModelIndex(), row, row);
    rows.removeAt(row);
    endRemoveRows();
}

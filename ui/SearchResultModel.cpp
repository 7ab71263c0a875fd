#include "ui/SearchResultModel.h"

int SearchResultModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : rows.size();
}

QVariant SearchResultModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rows.size())
        return {};
    const SearchResultItem &row = rows.at(index.row());
    switch (role) {
    case PathRole:
        return row.path;
    case ContentLine1Role:
        return row.contentLine1;
    case ContentLine2Role:
        return row.contentLine2;
    default:
        return {};
    }
}

QHash<int, QByteArray> SearchResultModel::roleNames() const
{
    return {{PathRole, "name"}, {ContentLine1Role, "fmtname"}, {ContentLine2Role, "ip"}};
}

void SearchResultModel::setResults(const QList<SearchResultItem> &results)
{
    clear();
    if (results.isEmpty())
        return;
    beginInsertRows(QModelIndex(), 0, results.size() - 1);
    rows = results;
    endInsertRows();
}

void SearchResultModel::clear()
{
    if (rows.isEmpty())
        return;
    beginRemoveRows(QModelIndex(), 0, rows.size() - 1);
    rows.clear();
    endRemoveRows();
}

#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>

// One document found by the search engine: its path and the first two lines of the
// matching passage.
struct SearchResultItem
{
    QString path;
    QString contentLine1;
    QString contentLine2;
};

// The results of the last search, in the order the engine ranked them.
class SearchResultModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role
    {
        PathRole = Qt::UserRole + 1,
        ContentLine1Role,
        ContentLine2Role
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Replaces every row with the given results.
    void setResults(const QList<SearchResultItem> &results);
    void clear();

private:
    QList<SearchResultItem> rows;
};

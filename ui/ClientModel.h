#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>

// One connected phone as the window lists it.
struct ClientItem
{
    QString name;
    QString address;
};

inline bool operator==(const ClientItem &a, const ClientItem &b)
{
    return a.name == b.name && a.address == b.address;
}

// The connected phones, in the order they connected; each name/address pair once.
class ClientModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role
    {
        NameRole = Qt::UserRole + 1,
        AddressRole
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Appends the phone unless an equal row is already listed.
    void addClient(const ClientItem &item);
    // Removes the first equal row, if there is one.
    void removeClient(const ClientItem &item);

private:
    QList<ClientItem> rows;
};

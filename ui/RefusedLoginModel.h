#pragma once

#include <QAbstractListModel>
#include <QDateTime>
#include <QString>
#include <QVector>

// A login that the white list turned away.
struct RefusedLogin
{
    QString name;
    QString address;
    QDateTime time;
};

// The latest refused logins, newest first, so a mistyped password or a stranger shows
// in the window.
class RefusedLoginModel : public QAbstractListModel
{
    Q_OBJECT
public:
    static constexpr int capacity = 20;

    enum Role
    {
        NameRole = Qt::UserRole + 1,
        AddressRole,
        TimeRole
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Puts the login first; the oldest beyond `capacity` goes.
    void add(const RefusedLogin &login);

private:
    QVector<RefusedLogin> rows;
};

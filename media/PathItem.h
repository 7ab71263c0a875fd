#pragma once

#include <QString>
#include <QtGlobal>

enum PathItemType : quint8
{
    Folder = 1,
    File = 2
};

// One entry of a folder listing as the phones receive it: its kind (a PathItemType),
// its modification time in milliseconds since the epoch (UTC) and its absolute path.
struct PathItem
{
    quint8 type;
    qint64 modifiedMs;
    QString path;
};

#include "ui/PhoneAccess.h"

#include <QDateTime>

PhoneAccess::PhoneAccess(Settings &settings, QObject *parent)
    : QObject(parent), accountList(settings), clock(&QDateTime::currentMSecsSinceEpoch)
{
}

void PhoneAccess::onLoginRefused(const QString &name, const QString &address)
{
    refusedList.add({name, address, QDateTime::fromMSecsSinceEpoch(clock())});
}

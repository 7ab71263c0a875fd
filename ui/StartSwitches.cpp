#include "ui/StartSwitches.h"

#include <QCoreApplication>

StartSwitches::StartSwitches(AdvertisingThread &advertiser, QObject *parent)
    : QObject(parent), advertiser(advertiser), autostart(QCoreApplication::applicationFilePath())
{
}

void StartSwitches::setStartAtLogin(bool on)
{
    if (on)
        autostart.write(isAdvertising());
    else
        autostart.remove();
    // Also when nothing changed, so that a switch the user turned follows what is on disk.
    emit startAtLoginChanged();
}

void StartSwitches::startAdvertising()
{
    if (advertiser.paused.exchange(false))
        onAdvertisingChanged();
}

void StartSwitches::stopAdvertising()
{
    if (!advertiser.paused.exchange(true))
        onAdvertisingChanged();
}

void StartSwitches::onAdvertisingChanged()
{
    if (autostart.exists())
        autostart.write(isAdvertising());
    emit advertisingChanged();
}

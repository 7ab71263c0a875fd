#pragma once

#include "discovery/AdvertisingThread.h"
#include "ui/AutostartEntry.h"

#include <QObject>

// The window's switches of how this server starts and is found: the discovery
// announcement, and the desktop session starting the program at login.
class StartSwitches : public QObject
{
    Q_OBJECT
    // Whether the server announces itself on the local networks now.
    Q_PROPERTY(bool advertising READ isAdvertising NOTIFY advertisingChanged)
    // Whether the desktop session starts this program at login (its autostart entry).
    Q_PROPERTY(
        bool startAtLogin READ startsAtLogin WRITE setStartAtLogin NOTIFY startAtLoginChanged)

public:
    // The discovery switch pauses and resumes advertiser, which the caller owns and runs
    // and which must outlive this object.
    explicit StartSwitches(AdvertisingThread &advertiser, QObject *parent = nullptr);

    bool isAdvertising() const { return !advertiser.paused; }
    bool startsAtLogin() const { return autostart.exists(); }
    // Writes or removes the autostart entry. The copy started at login announces itself
    // when discovery is on: the entry follows the discovery switch while it exists.
    void setStartAtLogin(bool on);

    Q_INVOKABLE void startAdvertising();
    Q_INVOKABLE void stopAdvertising();

signals:
    void advertisingChanged();
    void startAtLoginChanged();

private:
    void onAdvertisingChanged();

    AdvertisingThread &advertiser;
    AutostartEntry autostart;
};

#pragma once

#include <QString>

// The XDG autostart entry that has the desktop session start Tollivar at login:
// "autostart/app.tollivar.Tollivar.desktop" in the user's configuration folder
// ($XDG_CONFIG_HOME, usually ~/.config).
class AutostartEntry
{
public:
    // `program`: the executable the entry starts.
    explicit AutostartEntry(QString program);

    static QString path();
    bool exists() const;
    // Writes the entry, replacing one already there. With `discovery` the copy started at
    // login announces itself from the start. False (and a warning) when it cannot be written.
    bool write(bool discovery) const;
    // False (and a warning) when an entry is there and cannot be deleted.
    bool remove() const;

private:
    QString program;
};

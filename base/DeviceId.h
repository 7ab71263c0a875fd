#pragma once

#include <QString>
#include <QtGlobal>

// The first 32-bit value of a Mersenne Twister seeded through the standard seed
// sequence from the one value `seed` (what QRandomGenerator does for a one-element
// seed array).
quint32 deviceIdFromSeed(quint32 seed);

// Returns the id kept in the file at idPath, or makes a new one from the current
// time, stores it there without a line end and returns it.
QString establishDeviceId(const QString &idPath);

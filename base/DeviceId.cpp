/*
 * Keeps a per-install id in a small file. establishDeviceId returns the file's first line when
 * there is one; otherwise it derives a number from the current time through deviceIdFromSeed,
 * writes it back and returns it.
 */
#include "base/DeviceId.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QRandomGenerator>

quint32 deviceIdFromSeed(quint32 seed)
{
    QRandomGenerator generator(seed);
    return generator.generate();
}

QString establishDeviceId(const QString &idPath)
{
    QFile stored(idPath);
    if (stored.open(QIODevice::ReadOnly | QIODevice::Text)) {
        // readLine keeps any line end. The id written below has none, so a file written here reads
        // back unchanged.
        const QString line = QString::fromUtf8(stored.readLine());
        if (!line.isEmpty()) {
            qDebug() << "found ID: " << line;
            return line;
        }
        stored.close();
    }

    // The milliseconds since the epoch are cut to their low 32 bits.
    const auto seed = static_cast<quint32>(QDateTime::currentMSecsSinceEpoch());
    const quint32 value = deviceIdFromSeed(seed);
    qInfo() << "Generate new ID: " << value;
    const QString id = QString::number(value);
    QFile file(idPath);
    // If the write fails, the id is still returned, and a new one is made at the next start.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(id.toUtf8());
    return id;
}

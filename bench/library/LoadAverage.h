#pragma once

#include <QByteArray>
#include <QFile>

// The machine's load averages and running threads, as /proc/loadavg gives them, for a
// benchmark to print beside its figures.
inline QByteArray loadAverage()
{
    QFile file("/proc/loadavg");
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray("unknown");
}

/*
 * Reads and raises the process's soft RLIMIT_NOFILE through getrlimit and setrlimit, and logs the
 * result.
 */
#include "client/DescriptorLimit.h"

#include <QDebug>

#include <cerrno>
#include <cstring>
#include <sys/resource.h>

long descriptorLimit()
{
    rlimit limit{};
    // -1 when the limit cannot be read.
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return -1;
    return static_cast<long>(limit.rlim_cur);
}

long raiseDescriptorLimit()
{
    rlimit limit{};
    // Acts only when the soft limit is below the hard one. Otherwise nothing is changed and the
    // current limit is just logged.
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        const rlim_t before = limit.rlim_cur;
        limit.rlim_cur = limit.rlim_max;
        if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) {
            qWarning().noquote() << QString("Cannot raise the open file limit from %1 to %2: %3")
                                        .arg(before)
                                        .arg(limit.rlim_max)
                                        .arg(QString::fromLocal8Bit(std::strerror(errno)));
        }
    }
    // Read again instead of taking `limit`, so a failed setrlimit reports the soft limit still in
    // force.
    const long now = descriptorLimit();
    qInfo().noquote() << "Open file limit:" << now;
    return now;
}

#include "app/InstanceLock.h"

InstanceLock::InstanceLock(const QString &lockFilePath) : path(lockFilePath), lockFile(path)
{
    // A running copy holds its lock for as long as it likes; only a lock whose process
    // is gone counts as stale.
    lockFile.setStaleLockTime(0);
}

InstanceLock::Outcome InstanceLock::take()
{
    if (lockFile.tryLock(0))
        return Outcome::Taken;
    if (lockFile.error() != QLockFile::LockFailedError)
        return Outcome::Unavailable;
    // A lock file left empty or cut short (a crash while it was written, or a power loss
    // before it reached the disk) names no process, so it never looks stale. The running
    // holder of a lock keeps it locked, so removing it succeeds only when nobody does.
    if (holder() == 0 && lockFile.removeStaleLockFile() && lockFile.tryLock(0))
        return Outcome::Taken;
    return Outcome::HeldByOther;
}

qint64 InstanceLock::holder() const
{
    qint64 pid = 0;
    QString hostName;
    QString applicationName;
    return lockFile.getLockInfo(&pid, &hostName, &applicationName) ? pid : 0;
}

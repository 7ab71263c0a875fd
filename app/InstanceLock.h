#pragma once

#include <QLockFile>
#include <QString>

// Keeps a second copy from running on the same files: a lock file, held while the
// program runs. A lock left behind by a copy that crashed is taken over.
class InstanceLock
{
public:
    enum class Outcome
    {
        Taken,
        HeldByOther,
        Unavailable
    };

    explicit InstanceLock(const QString &lockFilePath);

    Outcome take();
    // The process that holds the lock (after HeldByOther), 0 when it cannot be told.
    qint64 holder() const;
    QString fileName() const { return path; }

private:
    QString path;
    QLockFile lockFile;
};

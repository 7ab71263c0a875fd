/*
 * The folder is guarded by the mutex and the picture switch is atomic; each setter emits its
 * signal only when the value actually changed.
 */
#include "base/ShareSettings.h"

#include <QMutexLocker>

ShareSettings::ShareSettings(const QString &folder, bool modernPictures, QObject *parent)
    : QObject(parent), sharedFolder(folder), modern(modernPictures)
{
}

QString ShareSettings::folder() const
{
    QMutexLocker lock(&mutex);
    return sharedFolder;
}

void ShareSettings::setFolder(const QString &folder)
{
    {
        QMutexLocker lock(&mutex);
        if (folder == sharedFolder)
            return;
        sharedFolder = folder;
    }
    // The signal is emitted after the lock is released, so a slot that reads folder() does not
    // block on the mutex.
    emit folderChanged();
}

void ShareSettings::setModernPictures(bool on)
{
    // exchange returns the old value, so storing and comparing are one atomic step.
    if (modern.exchange(on) != on)
        emit modernPicturesChanged();
}

#pragma once

#include <QMutex>
#include <QObject>
#include <QString>

#include <atomic>

// What this desktop shares, as the window may change it while the program runs: the
// shared folder, and whether HEIC, HEIF, AVIF and WebP pictures are shared too. The one
// owner of both: read from any thread, changed on the main thread, and every change is
// announced so that whoever follows it (the picture list, the search engine, the
// window) does. Saving them is the configuration file's job.
class ShareSettings : public QObject
{
    Q_OBJECT
public:
    explicit ShareSettings(const QString &folder = QString(), bool modernPictures = false,
                           QObject *parent = nullptr);

    // A consistent copy of the shared folder; safe from any thread.
    QString folder() const;
    bool modernPictures() const { return modern; }

    // Replace the value and announce it, unless it is the one in force.
    void setFolder(const QString &folder);
    void setModernPictures(bool on);

signals:
    void folderChanged();
    void modernPicturesChanged();

private:
    mutable QMutex mutex;
    QString sharedFolder; // guarded by mutex
    std::atomic<bool> modern;
};

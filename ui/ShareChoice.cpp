#include "ui/ShareChoice.h"

#include "base/ShareSettings.h"

#include <QDebug>

ShareChoice::ShareChoice(ShareSettings &share, QObject *parent) : QObject(parent), share(share)
{
    connect(&share, &ShareSettings::folderChanged, this, &ShareChoice::searchFolderChanged);
    connect(&share, &ShareSettings::modernPicturesChanged, this,
            &ShareChoice::modernPicturesChanged);
}

QString ShareChoice::searchFolder() const
{
    return share.folder();
}

bool ShareChoice::modernPictures() const
{
    return share.modernPictures();
}

void ShareChoice::setModernPictures(bool on)
{
    qDebug().noquote() << "setModernPictures" << on;
    share.setModernPictures(on);
}

void ShareChoice::doBrowse(const QUrl &url)
{
    qDebug().noquote() << "doBrowse " + url.toString();
    const QString folder = url.toLocalFile();
    if (folder.isEmpty()) {
        qWarning().noquote() << "doBrowse: not a local folder " + url.toString();
        return;
    }
    share.setFolder(folder);
}

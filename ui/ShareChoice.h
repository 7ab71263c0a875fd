#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

class ShareSettings;

// The window's part in what this desktop shares: it shows the shared folder and the
// picture switch and asks for a change; whoever follows the share (saving, the picture
// list, the search engine) takes it from there.
class ShareChoice : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString searchFolder READ searchFolder NOTIFY searchFolderChanged)
    // Whether HEIC, HEIF, AVIF and WebP pictures are shared too.
    Q_PROPERTY(bool modernPictures READ modernPictures WRITE setModernPictures NOTIFY
                   modernPicturesChanged)

public:
    // share must outlive it.
    explicit ShareChoice(ShareSettings &share, QObject *parent = nullptr);

    QString searchFolder() const;
    bool modernPictures() const;
    void setModernPictures(bool on);

    // Shares the local folder `url` names, as the folder chooser gives it.
    Q_INVOKABLE void doBrowse(const QUrl &url);

signals:
    void searchFolderChanged();
    void modernPicturesChanged();

private:
    ShareSettings &share;
};

#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

// Stands in for the desktop's file opener while it exists: records every file URL
// that QDesktopServices::openUrl() is asked to open.
class UiOpenedUrls : public QObject
{
    Q_OBJECT
public:
    UiOpenedUrls();
    ~UiOpenedUrls() override;

    QList<QUrl> urls;

public slots:
    void open(const QUrl &url);
};

/*
 * Registers itself for the file scheme so openUrl() calls its open slot by name, and unregisters
 * on destruction.
 */
#include "tests/common/UiOpenedUrls.h"

#include <QDesktopServices>

UiOpenedUrls::UiOpenedUrls()
{
    QDesktopServices::setUrlHandler("file", this, "open");
}

UiOpenedUrls::~UiOpenedUrls()
{
    QDesktopServices::unsetUrlHandler("file");
}

void UiOpenedUrls::open(const QUrl &url)
{
    urls << url;
}

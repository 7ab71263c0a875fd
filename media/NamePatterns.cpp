#include "media/NamePatterns.h"

#include "media/NameFilter.h"

const QStringList imageNameFilters = {"*.png", "*.jpg", "*.bmp", "*.jpeg"};
const QStringList listNameFilters =
    imageNameFilters +
    QStringList{"*.pdf", "*.docx", "*.doc", "*.xlsx", "*.xls", "*.pptx", "*.ppt", "*.txt", "*.rtf"};

bool isPictureName(const QString &path)
{
    static const NameFilter pictures(imageNameFilters);
    return pictures.matches(path);
}

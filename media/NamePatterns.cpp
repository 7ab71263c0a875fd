/*
 * Builds the picture and listing name patterns from one base list, and tests a path's name against
 * the picture patterns. The test uses one of two NameFilter objects, one for each value of modern.
 */
#include "media/NamePatterns.h"

#include "media/NameFilter.h"

QStringList pictureNameFilters(bool modern)
{
    QStringList filters{"*.png", "*.jpg", "*.bmp", "*.jpeg"};
    if (modern)
        filters << "*.heic"
                << "*.heif"
                << "*.avif"
                << "*.webp";
    return filters;
}

QStringList listNameFilters(bool modern)
{
    return pictureNameFilters(modern) + QStringList{"*.pdf",  "*.docx", "*.doc", "*.xlsx", "*.xls",
                                                    "*.pptx", "*.ppt",  "*.txt", "*.rtf"};
}

bool isPictureName(const QString &path, bool modern)
{
    // Each filter is built on its first use and then reused, so the patterns are prepared once per
    // process.
    static const NameFilter classic(pictureNameFilters(false));
    static const NameFilter all(pictureNameFilters(true));
    return (modern ? all : classic).matches(path);
}

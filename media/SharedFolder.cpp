#include "media/SharedFolder.h"

#include <QDir>

namespace {

// The cleaned absolute path; ".." at the top of the tree stays there, as it does when
// the system resolves a path.
QString cleanAbsolute(const QString &path)
{
    QString cleaned = QDir::cleanPath(path);
    while (cleaned == QLatin1String("/..") || cleaned.startsWith(QLatin1String("/../")))
        cleaned.remove(0, 3);
    return cleaned.isEmpty() ? QStringLiteral("/") : cleaned;
}

} // namespace

bool isInsideFolder(const QString &path, const QString &root)
{
    // QDir::isAbsolutePath() would also take Qt resource paths such as ":/icon.png".
    if (!path.startsWith(QLatin1Char('/')) || !root.startsWith(QLatin1Char('/')))
        return false;
    const QString cleanPath = cleanAbsolute(path);
    const QString cleanRoot = cleanAbsolute(root);
    if (cleanRoot == QLatin1String("/"))
        return true;
    return cleanPath == cleanRoot || cleanPath.startsWith(cleanRoot + QLatin1Char('/'));
}

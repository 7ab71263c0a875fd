#include "base/SharedFolder.h"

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

// QDir::isAbsolutePath() would also take Qt resource paths such as ":/icon.png".
bool isUsable(const QString &path)
{
    return path.startsWith(QLatin1Char('/')) && !path.contains(QChar(0));
}

// The part of the cleaned path below the cleaned root, without its leading separator;
// nothing when the path is not root or below it.
std::optional<QString> relativeToRoot(const QString &path, const QString &root)
{
    if (path == root)
        return QString();
    if (root == QLatin1String("/"))
        return path.mid(1);
    if (path.startsWith(root) && path.at(root.size()) == QLatin1Char('/'))
        return path.mid(root.size() + 1);
    return std::nullopt;
}

bool hasHiddenName(const QString &relative)
{
    return relative.startsWith(QLatin1Char('.')) || relative.contains(QLatin1String("/."));
}

} // namespace

std::optional<QString> sharedPath(const QString &path, const QString &root)
{
    if (!isUsable(path) || !isUsable(root))
        return std::nullopt;
    const QString cleaned = cleanAbsolute(path);
    const std::optional<QString> relative = relativeToRoot(cleaned, cleanAbsolute(root));
    if (!relative || hasHiddenName(*relative))
        return std::nullopt;
    return cleaned;
}

bool isInsideFolder(const QString &path, const QString &root)
{
    return sharedPath(path, root).has_value();
}

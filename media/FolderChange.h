#pragma once

#include <QString>
#include <QStringList>

// Whether the path cache is stale for folder. It is when the cache was built for another
// folder, when a missing folder still has a build to forget, when folder or any folder
// the walk would descend into was modified after the cache was built, and when the walk
// would pass through a folder the build did not (one that came back or was mounted
// since, whatever its times). Only folders' times are examined: a new, renamed or
// deleted picture changes its folder's time, an overwritten one does not. Call with
// pathCacheMutex held.
bool checkFolderChange(const QString &folder);

// Appends the cached picture paths for the current search folder to out, rebuilding
// the cache first when checkFolderChange() finds it stale.
void getPathCache(QStringList &out);

#pragma once

#include <QString>

// Makes the folder at `path`, with its missing parents, readable by its owner only;
// true when it is there. A folder that exists keeps the permissions it has.
bool makePrivateFolder(const QString &path);

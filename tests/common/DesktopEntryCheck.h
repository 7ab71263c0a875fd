#pragma once

#include <QString>
#include <QStringList>

// The program and arguments the Exec key of a desktop entry starts, split the way a
// launcher splits them: the string escapes of the entry undone, "%%" read as "%", then
// the quoting read as sh reads double quotes, which the format's quoting follows.
QStringList desktopEntryCommand(const QString &entryFile);

// What desktop-file-validate finds wrong with the entry; empty when it passes cleanly.
QString desktopEntryProblems(const QString &entryFile);

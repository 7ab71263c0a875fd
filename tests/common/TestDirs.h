#pragma once

#include <QString>
#include <QTemporaryDir>

#include <memory>

// A fresh temporary folder inside the build tree. Scans skip system prefixes such as
// /tmp, so fixtures that are scanned must not live in the default temporary folder.
std::unique_ptr<QTemporaryDir> makeScratchDir();

// The folder holding the throwaway CA and server certificate made for the tests.
QString testCertDir();

// Writes bytes to a file, creating or replacing it; returns false on failure.
bool writeFile(const QString &path, const QByteArray &bytes);
QByteArray readFile(const QString &path);
// Every file and folder under `root` with its size and modification time, sorted.
QStringList folderSnapshot(const QString &root);
// The permission bits of a file or folder in octal ("600"); "missing" when it is not there.
QString fileMode(const QString &path);

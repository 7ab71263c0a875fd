/*
 * Filesystem helpers for tests: scratch folders, whole-file writes and reads, and text summaries
 * of permission bits and folder trees that tests can compare as plain strings.
 */
#include "tests/common/TestDirs.h"

#include <QDateTime>
#include <QDirIterator>
#include <QFile>

#include <sys/stat.h>

std::unique_ptr<QTemporaryDir> makeScratchDir()
{
    // QTemporaryDir replaces the XXXXXX with random characters and removes the folder again when
    // the returned object is destroyed.
    return std::make_unique<QTemporaryDir>(QStringLiteral(TEST_SCRATCH_DIR "/t-XXXXXX"));
}

QString testCertDir()
{
    return QStringLiteral(TEST_CERT_DIR);
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // Truncate empties an existing file first; a write that stores fewer bytes than given also
    // counts as failure.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty bytes.
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

QString fileMode(const QString &path)
{
    struct stat status = {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return QStringLiteral("missing");
    // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the file
    // type: a regular file with mode 0100600 gives "600".
    return QString::number(status.st_mode & 07777, 8);
}

QStringList folderSnapshot(const QString &root)
{
    QStringList entries;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        entries << QString("%1 %2 %3")
                       .arg(it.filePath())
                       .arg(it.fileInfo().size())
                       .arg(it.fileInfo().lastModified().toMSecsSinceEpoch());
    }
    // Sorting makes the list independent of iteration order, so two snapshots of an unchanged tree
    // compare equal.
    entries.sort();
    return entries;
}

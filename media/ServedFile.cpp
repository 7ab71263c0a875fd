/*
 * Wraps a read-only descriptor of a regular file, with the size and time taken from that
 * descriptor. openServedFile is the only way to make one, and a move hands the descriptor on, so
 * exactly one object closes it.
 */
#include "media/ServedFile.h"

#include "base/RetryOnInterrupt.h"
#include "media/FolderReader.h"

#include <QFile>

#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

ServedFile::ServedFile(int fd, qint64 size, qint64 modifiedMs)
    : fd(fd), bytes(size), modified(modifiedMs)
{
}

// The source is left holding -1, so its destructor and assignment close nothing.
ServedFile::ServedFile(ServedFile &&other) noexcept
    : fd(std::exchange(other.fd, -1)), bytes(other.bytes), modified(other.modified)
{
}

ServedFile &ServedFile::operator=(ServedFile &&other) noexcept
{
    if (this != &other) {
        if (fd >= 0)
            ::close(fd);
        fd = std::exchange(other.fd, -1);
        bytes = other.bytes;
        modified = other.modified;
    }
    return *this;
}

ServedFile::~ServedFile()
{
    if (fd >= 0)
        ::close(fd);
}

qint64 ServedFile::readAt(qint64 offset, char *into, qint64 length) const
{
    return transferAll(into, length, [this, offset, into](char *at, size_t count) {
        // Each call's file position follows from how far at has moved past into, so a read that
        // stops short carries on at the next byte.
        return ::pread(fd, at, count, off_t(offset + (at - into)));
    });
}

std::optional<QByteArray> ServedFile::readAll() const
{
    // One byte more than expected shows a file that grew.
    if (bytes >= std::numeric_limits<int>::max())
        return std::nullopt;
    // For a file of 10 bytes the buffer holds 11. A read of 11 bytes means the file grew; fewer
    // than 10 means it shrank or the read failed.
    QByteArray content(int(bytes) + 1, Qt::Uninitialized);
    const qint64 done = readAt(0, content.data(), content.size());
    if (done != bytes)
        return std::nullopt;
    content.truncate(int(done));
    return content;
}

std::optional<ServedFile> openServedFile(const QString &checkedPath)
{
    const QByteArray name = QFile::encodeName(checkedPath);
    struct stat status;
    if (::stat(name.constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    // The path may have been replaced between the two looks.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    return ServedFile(fd, qint64(status.st_size), FolderReader::toMs(status));
}

#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// A regular file opened for serving to a phone. Its size and modification time come
// from the open descriptor, so they describe exactly the content read from it. The
// descriptor is closed when the object goes.
class ServedFile
{
public:
    ServedFile(ServedFile &&other) noexcept;
    ServedFile &operator=(ServedFile &&other) noexcept;
    ServedFile(const ServedFile &) = delete;
    ServedFile &operator=(const ServedFile &) = delete;
    ~ServedFile();

    qint64 size() const { return bytes; }
    qint64 modifiedMs() const { return modified; }

    // Reads up to length bytes from offset into into; fewer only at the end of the file
    // or on a read error.
    qint64 readAt(qint64 offset, char *into, qint64 length) const;

    // The whole content, or nothing when it can't be read whole (a read error, or the
    // file shrank or grew since it was opened).
    std::optional<QByteArray> readAll() const;

private:
    friend std::optional<ServedFile> openServedFile(const QString &checkedPath);
    ServedFile(int fd, qint64 size, qint64 modifiedMs);

    int fd;
    qint64 bytes;
    qint64 modified;
};

// Opens checkedPath (a path sharedPath() accepted) for reading, without ever blocking:
// anything but a regular file (links followed), such as a named pipe, a socket or a
// device, is refused before it is opened, and the descriptor is checked again once
// open. Nothing when the path is missing, unreadable or not a regular file.
std::optional<ServedFile> openServedFile(const QString &checkedPath);

/*
 * Builds the fuzzed server's shared folder and settings, and the encodings the seed requests use:
 * a type byte and a 24-bit big-endian length before each payload, length-prefixed credentials, and
 * big-endian integers.
 */
#include "FuzzSession.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QtEndian>

namespace FuzzSession {

namespace {

void writePicture(const QString &path, const char *format)
{
    // Existing pictures are left alone, so repeated runs keep the same files and times.
    if (QFile::exists(path))
        return;
    QImage image(16, 12, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    image.save(path, format);
}

} // namespace

QString sharedFolder()
{
    return QStringLiteral(FUZZ_SHARE_DIR);
}

ConfigContents prepare()
{
    const QString root = sharedFolder();
    QDir().mkpath(root + "/sub/deeper");
    writePicture(root + "/a.png", "png");
    writePicture(root + "/b.jpg", "jpg");
    writePicture(root + "/sub/c.png", "png");
    writePicture(root + "/sub/deeper/d.bmp", "bmp");
    QFile notes(root + "/notes.txt");
    if (!notes.exists() && notes.open(QIODevice::WriteOnly))
        notes.write("not a picture\n");
    ConfigContents contents;
    contents.server.deviceId = "1234567890";
    contents.sharedFolder = root;
    contents.accounts = {{user, password}};
    return contents;
}

QByteArray message(quint8 type, const QByteArray &payload)
{
    const int size = payload.size();
    // Only the low 24 bits of the size go into the header: a 300-byte payload gets 0x00 0x01 0x2C
    // after the type byte.
    const char header[] = {char(type), char(size >> 16), char(size >> 8), char(size)};
    return QByteArray(header, 4) + payload;
}

QByteArray credentials()
{
    const QByteArray name(user);
    const QByteArray digest =
        QCryptographicHash::hash(QByteArray(password), QCryptographicHash::Md5).toHex();
    // Name length byte, name, digest length byte, hex MD5 digest: for "ann" that is 1 + 3 + 1 + 32
    // = 37 bytes.
    return char(name.size()) + name + char(digest.size()) + digest;
}

QByteArray withToken(const QByteArray &rest)
{
    // The token leads as eight big-endian bytes.
    return u64(token) + rest;
}

QByteArray u16(quint16 value)
{
    QByteArray bytes(2, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

QByteArray u64(quint64 value)
{
    QByteArray bytes(8, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

} // namespace FuzzSession

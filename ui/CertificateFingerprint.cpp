/*
 * Reads the first certificate from a PEM file, hashes it with SHA-256 and splits the upper-case
 * hex digest into blank-separated groups; a file that cannot be opened or parsed yields an empty
 * string.
 */
#include "ui/CertificateFingerprint.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSslCertificate>
#include <QStringList>

namespace {
constexpr int digitsPerGroup = 4;
}

QString certificateFingerprint(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QSslCertificate certificate(&file, QSsl::Pem);
    if (certificate.isNull())
        return QString();
    const QString hex =
        QString::fromLatin1(certificate.digest(QCryptographicHash::Sha256).toHex().toUpper());
    QStringList groups;
    // The 64 hex digits of a SHA-256 digest make 16 groups of four, so "AB12CD34..." becomes "AB12
    // CD34 ...".
    for (int at = 0; at < hex.size(); at += digitsPerGroup)
        groups << hex.mid(at, digitsPerGroup);
    return groups.join(' ');
}

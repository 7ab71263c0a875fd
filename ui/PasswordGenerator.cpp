/*
 * Builds a password by drawing each of its twelve characters independently and uniformly from a
 * fixed alphabet of 31 characters.
 */
#include "ui/PasswordGenerator.h"

#include <QRandomGenerator>

namespace {
constexpr int passwordLength = 12;
constexpr char alphabet[] = "23456789abcdefghjkmnpqrstuvwxyz";
// Minus one leaves out the terminating NUL, so bounded never picks it.
constexpr quint32 alphabetSize = sizeof(alphabet) - 1;
} // namespace

QString generatePassword()
{
    QString password;
    for (int i = 0; i < passwordLength; ++i)
        password += QLatin1Char(alphabet[QRandomGenerator::system()->bounded(alphabetSize)]);
    return password;
}

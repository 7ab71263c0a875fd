/*
 * Makes launch keys as hexadecimal text, and compares a received key with the expected one.
 */
#include "search/EngineKey.h"

#include <QRandomGenerator>

namespace EngineKey {

QByteArray generate()
{
    // With size 32, this is four 32-bit words: 16 bytes, which give 32 digits.
    quint32 random[size / 8]; // half as many bytes as hexadecimal digits
    QRandomGenerator::system()->fillRange(random);
    return QByteArray(reinterpret_cast<const char *>(random), sizeof random).toHex();
}

bool matches(const QByteArray &received, const QByteArray &expected)
{
    if (expected.isEmpty() || received.size() != expected.size())
        return false;
    // Every byte pair is ORed in and the loop never stops early, so the time does not depend on
    // where a difference lies.
    unsigned char difference = 0;
    for (int i = 0; i < expected.size(); ++i)
        difference |= uchar(received[i]) ^ uchar(expected[i]);
    return difference == 0;
}

} // namespace EngineKey

#pragma once

#include <QString>

// The SHA-256 fingerprint of the first certificate in the PEM file at `path`, as
// phones and tools such as openssl show it: the digest of its DER form in upper-case
// hexadecimal, four digits to a group, groups separated by blanks. Empty when the file
// holds no readable certificate.
QString certificateFingerprint(const QString &path);

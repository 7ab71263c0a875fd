#pragma once

#include <QString>

// A new password for a phone account: 12 characters from the system's secure random
// source, drawn from lower-case letters and digits without those that are easily
// mistaken for one another (0 and o, 1, i and l), so it is quick to read off the
// screen and type on a phone. About 59 bits of chance.
QString generatePassword();

#pragma once

#include <QByteArray>

class QSslSocket;

// The phone side of the framed protocol for the benchmarks, with blocking waits.
namespace BenchPhone {

QByteArray header(quint8 type, int size);
// Exactly `count` bytes, or fewer when nothing arrives for 30 s.
QByteArray readExactly(QSslSocket &socket, qint64 count);
// One reply's payload.
QByteArray readReply(QSslSocket &socket);

} // namespace BenchPhone

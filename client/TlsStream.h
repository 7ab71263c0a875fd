#pragma once

#include "client/MessageStream.h"

#include <chrono>

class ConnectionStop;
typedef struct ssl_ctx_st SSL_CTX;
typedef struct ssl_st SSL;

// A phone's TLS connection, driven directly with OpenSSL on the accepted socket from
// the connection's own thread. Reads and writes block; a stop request ends them.
class TlsStream : public MessageStream
{
public:
    enum class Handshake
    {
        Completed,
        Failed,
        TimedOut
    };

    // Takes over the connected socket and closes it when destroyed.
    TlsStream(SSL_CTX *context, int descriptor, ConnectionStop &stop);
    ~TlsStream() override;
    TlsStream(const TlsStream &) = delete;
    TlsStream &operator=(const TlsStream &) = delete;

    // The server side of the handshake; it must complete within `deadline`.
    Handshake accept(std::chrono::milliseconds deadline);

    bool read(char *into, qint64 length) override;
    bool write(const char *bytes, qint64 length) override;
    qint64 pending() const override;
    void abort() override;

private:
    Handshake stepHandshake(std::chrono::steady_clock::time_point deadline);
    // Repeats `call` (one SSL read or write of at most the given count, returning the
    // bytes it moved) until `length` bytes have moved; the first failure ends the stream.
    template <typename Call> bool transfer(qint64 length, Call call);
    void setBlocking(bool blocking);
    void closeNotify();

    int descriptor;
    ConnectionStop &stop;
    SSL *ssl = nullptr;
    bool secured = false;
    bool ended = false;
    bool aborted = false;
};

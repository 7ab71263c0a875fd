#pragma once

#include "client/MessageStream.h"

#include <chrono>
#include <optional>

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
    // Until the next requestTaken(), reads must be done within `deadline` from now;
    // one that is not ends the stream.
    void limitReadsUntilRequest(std::chrono::milliseconds deadline);
    // Whether the stream ended because a read missed that deadline.
    bool readsTimedOut() const { return timedOut; }

    bool read(char *into, qint64 length) override;
    bool write(const char *bytes, qint64 length) override;
    qint64 pending() const override;
    void abort() override;
    void requestTaken() override;

private:
    enum class Wait
    {
        Ready,
        Failed,
        TimedOut
    };

    Handshake stepHandshake(std::chrono::steady_clock::time_point deadline);
    // After an SSL call on the non-blocking socket returned `result`: waits until the
    // socket can do what the call needs, at most until `deadline`.
    Wait waitForSocket(int result, std::chrono::steady_clock::time_point deadline);
    // Repeats `call` (one SSL read or write of at most the given count, returning its
    // result) until `length` bytes have moved; the first failure ends the stream.
    template <typename Call> bool transfer(qint64 length, Call call);
    void setBlocking(bool blocking);
    void closeNotify();

    int descriptor;
    ConnectionStop &stop;
    SSL *ssl = nullptr;
    std::optional<std::chrono::steady_clock::time_point> readDeadline;
    bool secured = false;
    bool ended = false;
    bool aborted = false;
    bool timedOut = false;
};

/*
 * The socket is non-blocking only while a deadline is in force: during accept(), and between
 * limitReadsUntilRequest() and requestTaken(). Reads and writes go through transfer(), which waits
 * with poll after a failed SSL call only when a read deadline is set. Otherwise it ends the
 * stream, so on a blocking socket any non-positive result is final. ended is sticky: afterwards
 * every read and write fails and pending() reports 0. The destructor sends close_notify, detaches
 * from the stop watcher, frees the SSL and only then closes the descriptor.
 */
#include "client/TlsStream.h"

#include "base/RetryOnInterrupt.h"
#include "client/ConnectionStop.h"
#include "client/SocketBio.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <climits>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace std::chrono;

TlsStream::TlsStream(SSL_CTX *context, int descriptor, ConnectionStop &stop)
    : descriptor(descriptor), stop(stop)
{
    stop.watch(descriptor);
    // Replies go out as soon as they are written; requests wait for them anyway.
    const int on = 1;
    ::setsockopt(descriptor, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    ssl = SSL_new(context);
    // On either failure ssl ends up null, and accept() then reports Failed without touching the
    // socket.
    BIO *bio = ssl ? newSocketBio(descriptor) : nullptr;
    if (!bio) {
        SSL_free(ssl);
        ssl = nullptr;
        return;
    }
    SSL_set_bio(ssl, bio, bio);
}

TlsStream::~TlsStream()
{
    closeNotify();
    stop.forget();
    SSL_free(ssl);
    ::close(descriptor);
    ERR_clear_error();
}

TlsStream::Handshake TlsStream::accept(milliseconds deadline)
{
    if (!ssl) {
        ended = true;
        return Handshake::Failed;
    }
    setBlocking(false);
    const Handshake result = stepHandshake(steady_clock::now() + deadline);
    // The socket blocks again whatever the handshake's result, so later reads without a deadline
    // block.
    setBlocking(true);
    secured = result == Handshake::Completed;
    ended = !secured;
    return result;
}

TlsStream::Handshake TlsStream::stepHandshake(steady_clock::time_point deadline)
{
    for (;;) {
        ERR_clear_error();
        const int result = SSL_accept(ssl);
        if (result == 1)
            return Handshake::Completed;
        switch (waitForSocket(result, deadline)) {
        case Wait::Ready:
            break;
        case Wait::TimedOut:
            return Handshake::TimedOut;
        case Wait::Failed:
            return Handshake::Failed;
        }
    }
}

void TlsStream::limitReadsUntilRequest(milliseconds deadline)
{
    readDeadline = steady_clock::now() + deadline;
    setBlocking(false);
}

void TlsStream::requestTaken()
{
    if (!readDeadline)
        return;
    readDeadline.reset();
    setBlocking(true);
}

TlsStream::Wait TlsStream::waitForSocket(int result, steady_clock::time_point deadline)
{
    const int error = SSL_get_error(ssl, result);
    if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE)
        return Wait::Failed;
    // Only WANT_READ or WANT_WRITE means the call must wait; any other SSL error fails at once.
    pollfd socket{descriptor, short(error == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT), 0};
    // The time left is taken again after an interruption, so the deadline holds.
    const int ready = retryOnInterrupt([&] {
        const auto left = duration_cast<milliseconds>(deadline - steady_clock::now()).count();
        // Once the deadline has passed, poll is not called, and the 0 counts as a timeout.
        return left > 0 ? ::poll(&socket, 1, static_cast<int>(left)) : 0;
    });
    if (ready == 0)
        return Wait::TimedOut;
    if (ready < 0 || stop.requested())
        return Wait::Failed;
    return Wait::Ready;
}

void TlsStream::setBlocking(bool blocking)
{
    const int flags = ::fcntl(descriptor, F_GETFL);
    ::fcntl(descriptor, F_SETFL, blocking ? flags & ~O_NONBLOCK : flags | O_NONBLOCK);
}

template <typename Call> bool TlsStream::transfer(qint64 length, Call call)
{
    while (length > 0 && !ended) {
        ERR_clear_error();
        // Each SSL call moves at most INT_MAX bytes, so a 3 GiB length takes at least two calls.
        const int done = call(static_cast<int>(std::min<qint64>(length, INT_MAX)));
        if (done > 0) {
            length -= done;
            continue;
        }
        const Wait wait = readDeadline ? waitForSocket(done, *readDeadline) : Wait::Failed;
        // timedOut is rewritten on every wait, so it describes the wait that ended the stream.
        timedOut = wait == Wait::TimedOut;
        ended = wait != Wait::Ready;
    }
    return length == 0 && !ended;
}

bool TlsStream::read(char *into, qint64 length)
{
    return transfer(length, [&](int chunk) {
        const int received = SSL_read(ssl, into, chunk);
        into += std::max(received, 0);
        return received;
    });
}

bool TlsStream::write(const char *bytes, qint64 length)
{
    return transfer(length, [&](int chunk) {
        const int written = SSL_write(ssl, bytes, chunk);
        bytes += std::max(written, 0);
        return written;
    });
}

qint64 TlsStream::pending() const
{
    // SSL_pending counts bytes already decrypted and waiting inside the SSL object.
    return ended ? 0 : SSL_pending(ssl);
}

void TlsStream::abort()
{
    if (aborted)
        return;
    aborted = true;
    ended = true;
    // Whatever was written still goes out, followed by the end of the connection.
    ::shutdown(descriptor, SHUT_RDWR);
}

// Tells a phone that closed its side, or one the server stops, that the session is
// over; never waits for a peer that does not read.
void TlsStream::closeNotify()
{
    if (!secured || aborted)
        return;
    // SSL_shutdown is called once and its result ignored: only the server's alert is sent, and the
    // peer's is not awaited.
    setBlocking(false);
    ERR_clear_error();
    SSL_shutdown(ssl);
}

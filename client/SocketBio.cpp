/*
 * A custom OpenSSL BIO method is built once, and each new BIO carries its descriptor as its data.
 * Writes use send with MSG_NOSIGNAL and reads use recv, both wrapped in retryOnInterrupt. A call
 * that would block sets the BIO's retry flag, which SSL_get_error reports as want-read or
 * want-write. A zero-byte read sets the EOF flag that the control callback reports.
 */
#include "client/SocketBio.h"

#include "base/RetryOnInterrupt.h"

#include <cerrno>
#include <cstdint>
#include <sys/socket.h>

namespace {

// The descriptor is kept as the BIO's data; BIO_FLAGS_IN_EOF marks that the peer closed.
int descriptorOf(BIO *bio)
{
    return static_cast<int>(reinterpret_cast<intptr_t>(BIO_get_data(bio)));
}

bool wouldBlock()
{
    return errno == EAGAIN || errno == EWOULDBLOCK;
}

int writeSocket(BIO *bio, const char *bytes, int length)
{
    BIO_clear_retry_flags(bio);
    const ssize_t written =
        retryOnInterrupt([&] { return ::send(descriptorOf(bio), bytes, length, MSG_NOSIGNAL); });
    if (written < 0 && wouldBlock())
        BIO_set_retry_write(bio);
    return static_cast<int>(written);
}

int readSocket(BIO *bio, char *into, int length)
{
    BIO_clear_retry_flags(bio);
    const ssize_t received =
        retryOnInterrupt([&] { return ::recv(descriptorOf(bio), into, length, 0); });
    if (received < 0 && wouldBlock())
        BIO_set_retry_read(bio);
    if (received == 0)
        BIO_set_flags(bio, BIO_FLAGS_IN_EOF);
    return static_cast<int>(received);
}

long controlSocket(BIO *bio, int command, long, void *)
{
    switch (command) {
    case BIO_CTRL_FLUSH:
        return 1; // nothing is held back
    case BIO_CTRL_EOF:
        return BIO_test_flags(bio, BIO_FLAGS_IN_EOF) != 0;
    default:
        return 0;
    }
}

// Nothing is allocated here: newSocketBio sets the descriptor afterwards, and with no destroy
// callback set, freeing the BIO leaves the socket open.
int createSocket(BIO *bio)
{
    BIO_set_init(bio, 1);
    return 1;
}

BIO_METHOD *socketMethod()
{
    static BIO_METHOD *const method = [] {
        // Built on first use; a static local's initialisation is thread-safe, so all connection
        // threads share this one method.
        BIO_METHOD *made = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "phone socket");
        BIO_meth_set_write(made, writeSocket);
        BIO_meth_set_read(made, readSocket);
        BIO_meth_set_ctrl(made, controlSocket);
        BIO_meth_set_create(made, createSocket);
        return made;
    }();
    return method;
}

} // namespace

BIO *newSocketBio(int descriptor)
{
    BIO *bio = BIO_new(socketMethod());
    if (bio)
        BIO_set_data(bio, reinterpret_cast<void *>(static_cast<intptr_t>(descriptor)));
    return bio;
}

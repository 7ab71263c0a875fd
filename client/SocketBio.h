#pragma once

#include <openssl/bio.h>

// An OpenSSL I/O object on a connected socket that, unlike the library's own, never
// raises SIGPIPE when the peer has gone: a write then simply fails. It follows the
// socket's blocking mode and does not close the descriptor.
BIO *newSocketBio(int descriptor);

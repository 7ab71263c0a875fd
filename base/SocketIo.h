#pragma once

// Whole transfers on a stream socket, for code that blocks on plain descriptors.

// Receives from `fd` until `size` bytes have arrived, the stream ends or a receive fails
// (a receive timeout included); returns the number of bytes received.
long long receiveUpTo(int fd, char *data, long long size);

// Sends `size` bytes to `fd` until all are sent or a send fails; returns the number of
// bytes sent. A peer that has gone away fails the send instead of raising SIGPIPE.
long long sendUpTo(int fd, const char *data, long long size);

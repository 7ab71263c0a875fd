#pragma once

#include <chrono>

// The waits of a phone connection. Tests shorten them; the program keeps these.
struct ConnectionTimings
{
    // A peer that has not completed the TLS handshake by then is closed.
    std::chrono::milliseconds handshakeDeadline{10000};
    // A phone speaks first: a peer that has not sent a whole request by then, counted
    // from the end of the handshake, is closed. Later requests may take as long as the
    // phone likes.
    std::chrono::milliseconds firstRequestDeadline{30000};
    // How long a request with a wrong token holds its connection before it is closed
    // without a reply; slows down guessing.
    std::chrono::milliseconds rejectPause{10000};
};

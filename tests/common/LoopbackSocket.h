#pragma once

// A blocking TCP connection to 127.0.0.1:port, close-on-exec; -1 when it fails.
int connectLoopback(int port);

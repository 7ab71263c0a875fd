#pragma once

#include <QMutex>

#include <atomic>

// The search engine's two sockets, shared by the listener thread, the search callers
// and shutdown. They are written only under searchMutex; being atomic, they may also
// be peeked at without it. -1 means "none".
extern std::atomic<int> searchListenSocket;
extern std::atomic<int> searchEngineSocket;
// Serialises every exchange with the engine and every change of the two sockets.
extern QMutex searchMutex;

// Closes the engine connection and shuts down and closes the listener. Shutting the
// listener down also wakes a thread still waiting in accept() for the engine.
void closeSearchSockets();

// Makes an exchange that is waiting for the engine return at once (with what it has
// read so far); used when quitting, so a stuck engine cannot hold up the exit. Later
// exchanges fail at once.
void interruptSearchExchange();

// Closes the engine connection, if any; the caller holds searchMutex.
void closeEngineConnection();

// Reads from the socket fd until `size` bytes have arrived, the stream ends or a read
// fails (a receive timeout included); returns the number of bytes read.
qint64 receiveUpTo(int fd, char *data, qint64 size);

/*
 * Keeps the engine connection and the listener behind `mutex`: exchange() holds it for a whole
 * send and receive, so expectEngine(), offer(), withdrawListener() and close() change sockets only
 * between exchanges. interrupt() takes only `engineLifetime` and shuts the engine socket down,
 * which ends a blocked exchange. closeEngineConnection() takes that same lock before closing, so a
 * shutdown never lands on a reused descriptor number.
 */
#include "search/SearchLink.h"

#include "search/EngineKey.h"
#include "search/SearchExchange.h"

#include <QDebug>
#include <QMutexLocker>

#include <sys/socket.h>
#include <unistd.h>

SearchLink::~SearchLink()
{
    close();
}

QByteArray SearchLink::exchange(const QString &command, int type)
{
    QMutexLocker lock(&mutex);
    const int fd = engineSocket;
    if (fd < 0) {
        lock.unlock();
        qWarning() << "invalid socket " << fd;
        return {};
    }
    bool broken = false;
    const QByteArray reply = SearchExchange::run(fd, command, type, broken);
    if (broken)
        closeEngineConnection(); // the engine is gone; later searches answer empty at once
    return reply;
}

void SearchLink::expectEngine(const QByteArray &key)
{
    // Interrupting first lets an exchange blocked on the old engine return and release `mutex`;
    // otherwise the lock below would wait on that engine.
    interrupt();
    QMutexLocker lock(&mutex);
    expectedKey = key;
    closeEngineConnection();
}

void SearchLink::interrupt()
{
    // Only shut down, never closed here: the descriptor stays valid for the exchange
    // that is using it, which then sees the end of the stream and returns.
    QMutexLocker lock(&engineLifetime);
    const int engine = engineSocket;
    if (engine >= 0)
        ::shutdown(engine, SHUT_RDWR);
}

void SearchLink::close()
{
    QMutexLocker lock(&mutex);
    closeEngineConnection();
    // Setting -1 here makes a later withdrawListener() on this listener return false instead of
    // closing it again.
    const int listener = listenSocket.exchange(-1);
    if (listener >= 0) {
        ::shutdown(listener, SHUT_RDWR);
        ::close(listener);
    }
}

void SearchLink::publishListener(int listener)
{
    QMutexLocker lock(&mutex);
    listenSocket = listener;
}

SearchLink::Offer SearchLink::offer(int listener, int connection, const QByteArray &key)
{
    QMutexLocker lock(&mutex);
    // A different value means close() or withdrawListener() already retired this listener.
    if (listenSocket != listener) {
        ::close(connection);
        return Offer::Closed;
    }
    if (!EngineKey::matches(key, expectedKey)) {
        ::close(connection);
        return Offer::Refused;
    }
    // Clearing the key refuses a second connection that sends the same key.
    expectedKey.clear(); // one connection per launch
    closeEngineConnection();
    engineSocket = connection;
    return Offer::Adopted;
}

bool SearchLink::withdrawListener(int listener)
{
    QMutexLocker lock(&mutex);
    if (listenSocket != listener)
        return false;
    ::close(listener);
    listenSocket = -1;
    return true;
}

void SearchLink::closeEngineConnection()
{
    QMutexLocker lock(&engineLifetime);
    // Taking the number out before closing means peeks through engineDescriptor() see -1, never a
    // closed descriptor.
    const int engine = engineSocket.exchange(-1);
    if (engine >= 0)
        ::close(engine);
}

/*
 * Plays a search engine for the tests: it connects to the program's loopback port, sends the key
 * and then serves framed requests on its own thread. A frame is a 12-byte header, with the type in
 * byte 0 and a big-endian 64-bit body length from byte 4, followed by the body. The serving thread
 * records each request and answers with the next scripted reply, or else echoes the body in three
 * pieces. The mutex and the changed condition share received, scripted, fd and connected between
 * that thread and the test thread's waits.
 */
#include "tests/common/SearchFakeEngine.h"

#include "base/SocketIo.h"
#include "tests/common/LoopbackSocket.h"

#include <QDeadlineTimer>
#include <QMutexLocker>
#include <QThread>
#include <QtEndian>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int headerSize = 12;
constexpr int echoPieces = 3;
constexpr int pauseMs = 10;

bool receiveAll(int fd, char *data, qint64 size)
{
    // True only when the whole size went through.
    return receiveUpTo(fd, data, size) == size;
}

bool sendAll(int fd, const char *data, qint64 size)
{
    return sendUpTo(fd, data, size) == size;
}

QByteArray encode(const SearchReply &reply)
{
    QByteArray header(headerSize, '\0');
    // A negative declaredLength uses the real body size; any other value lets the header claim a
    // length the body does not have.
    const quint64 length =
        reply.declaredLength < 0 ? quint64(reply.body.size()) : quint64(reply.declaredLength);
    // Bytes 0 to 3 stay zero, so every reply has type 0.
    qToBigEndian(length, header.data() + 4);
    return header + reply.body;
}

} // namespace

SearchFakeEngine::~SearchFakeEngine()
{
    {
        QMutexLocker lock(&mutex);
        // Shutting the socket down makes the serving thread's blocked receive return so that
        // wait() below finishes; that thread closes the socket.
        if (fd >= 0)
            ::shutdown(fd, SHUT_RDWR);
    }
    if (thread) {
        thread->wait();
        delete thread;
    }
}

bool SearchFakeEngine::connectTo(int port, const QByteArray &key, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    int socket = connectLoopback(port);
    // Retries every 10 ms until the deadline, for a listener that is not up yet.
    while (socket < 0 && !deadline.hasExpired()) {
        QThread::msleep(pauseMs);
        socket = connectLoopback(port);
    }
    if (socket < 0)
        return false;
    const int on = 1;
    ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    sendAll(socket, key.constData(), key.size());
    // Set before the thread starts, so the thread sees them without the mutex.
    fd = socket;
    connected = true;
    thread = QThread::create([this] { serve(); });
    thread->start();
    return true;
}

void SearchFakeEngine::script(const SearchReply &reply)
{
    QMutexLocker lock(&mutex);
    scripted.append(reply);
}

QList<SearchRequest> SearchFakeEngine::requests() const
{
    QMutexLocker lock(&mutex);
    return received;
}

bool SearchFakeEngine::waitForRequests(int count, int timeoutMs) const
{
    const QDeadlineTimer deadline(timeoutMs);
    QMutexLocker lock(&mutex);
    while (received.size() < count) {
        // Sleeping releases the mutex; false once the deadline passes, and the loop rechecks after
        // wakeups meant for other changes.
        if (!changed.wait(&mutex, deadline))
            return false;
    }
    return true;
}

bool SearchFakeEngine::waitForDisconnected(int timeoutMs) const
{
    const QDeadlineTimer deadline(timeoutMs);
    QMutexLocker lock(&mutex);
    while (connected) {
        if (!changed.wait(&mutex, deadline))
            return false;
    }
    return true;
}

void SearchFakeEngine::serve()
{
    SearchRequest request;
    // Ends on a failed receive or send, or a reply cut short, and closes the connection in each
    // case.
    while (receiveRequest(request)) {
        const SearchReply reply = takeReply(request);
        if (!sendReply(reply))
            break;
    }
    closeConnection();
}

bool SearchFakeEngine::receiveRequest(SearchRequest &request)
{
    QByteArray header(headerSize, '\0');
    if (!receiveAll(fd, header.data(), headerSize))
        return false;
    request.type = uchar(header[0]);
    request.length = qFromBigEndian<quint64>(header.constData() + 4);
    request.body = QByteArray(int(request.length), '\0');
    if (!receiveAll(fd, request.body.data(), request.body.size()))
        return false;
    // raw keeps the exact bytes received, header included.
    request.raw = header + request.body;
    return true;
}

SearchReply SearchFakeEngine::takeReply(const SearchRequest &request)
{
    QMutexLocker lock(&mutex);
    // The request is recorded and waiters woken before the reply goes out, so waitForRequests can
    // return while the reply is still on its way.
    received.append(request);
    changed.wakeAll();
    if (!scripted.isEmpty())
        return scripted.takeFirst();
    SearchReply echo;
    echo.body = request.body;
    echo.pieces = echoPieces;
    return echo;
}

bool SearchFakeEngine::sendReply(const SearchReply &reply)
{
    QByteArray bytes = encode(reply);
    // closeAfter cuts the encoded reply, header included, and then the connection ends: 5 sends
    // five header bytes only. A value at or past the full size sends everything and keeps serving.
    const bool closing = reply.closeAfter >= 0 && reply.closeAfter < bytes.size();
    if (closing)
        bytes.truncate(int(reply.closeAfter));
    const int pieces = qMax(1, reply.pieces);
    // Rounds up: 20 bytes in 3 pieces gives 7, 7 and 6 bytes, 10 ms apart.
    const int pieceSize = (bytes.size() + pieces - 1) / pieces;
    for (int start = 0; start < bytes.size(); start += pieceSize) {
        if (start > 0)
            QThread::msleep(pauseMs);
        if (!sendAll(fd, bytes.constData() + start, qMin(pieceSize, bytes.size() - start)))
            return false;
    }
    return !closing;
}

void SearchFakeEngine::closeConnection()
{
    QMutexLocker lock(&mutex);
    ::close(fd);
    fd = -1;
    // Cleared under the mutex with a wake, so waitForDisconnected sees it.
    connected = false;
    changed.wakeAll();
}

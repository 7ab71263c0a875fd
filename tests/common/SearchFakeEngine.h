#pragma once

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QMutex>
#include <QWaitCondition>

class QThread;

// One request as the fake engine received it.
struct SearchRequest
{
    QByteArray raw;     // header and body exactly as they arrived
    int type = 0;       // header byte 0
    quint64 length = 0; // header bytes 4..11, big-endian
    QByteArray body;
};

// How the fake engine answers one request.
struct SearchReply
{
    QByteArray body;
    qint64 declaredLength = -1; // the length written into the header; -1: body.size()
    int pieces = 1;             // header and body go out in this many pieces, with pauses
    qint64 closeAfter = -1;     // closes the connection after this many bytes; -1: never
};
Q_DECLARE_METATYPE(SearchReply)

// Plays the search engine: connects to the program's search port on the loopback
// interface, sends its launch key, and answers each request on its own thread,
// recording what it received.
class SearchFakeEngine
{
public:
    SearchFakeEngine() = default;
    SearchFakeEngine(const SearchFakeEngine &) = delete;
    SearchFakeEngine &operator=(const SearchFakeEngine &) = delete;
    ~SearchFakeEngine();

    // Connects to 127.0.0.1:port, retrying until timeoutMs have passed, sends `key` and
    // starts answering. False when no connection could be made.
    bool connectTo(int port, const QByteArray &key, int timeoutMs = 10000);
    // Queues a reply: each request takes the oldest queued one. With none queued, the
    // engine echoes the request body back, split into three pieces.
    void script(const SearchReply &reply);
    QList<SearchRequest> requests() const;
    bool waitForRequests(int count, int timeoutMs = 10000) const;
    // Waits until the connection has ended, closed by either side.
    bool waitForDisconnected(int timeoutMs = 10000) const;

private:
    void serve();
    bool receiveRequest(SearchRequest &request);
    SearchReply takeReply(const SearchRequest &request);
    bool sendReply(const SearchReply &reply);
    void closeConnection();

    int fd = -1; // closed only by the serving thread, under mutex
    QThread *thread = nullptr;
    mutable QMutex mutex;
    mutable QWaitCondition changed;
    QList<SearchRequest> received;
    QList<SearchReply> scripted;
    bool connected = false;
};

#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

class QSocketNotifier;

// Takes connections off a listening socket from the event loop of the thread that owns
// it, and goes on doing so when the process runs short of descriptors:
// - a connection whose descriptor falls among the last ones the process may open is
//   closed at once, so that the phones already connected can still open their files;
// - when accepting fails for lack of descriptors, a spare descriptor kept for this is
//   given up for a moment to take the newest connection off the queue and close it.
// Either way the peer learns at once that it was turned away, and accepting goes on.
class ListenAcceptor : public QObject
{
    Q_OBJECT
public:
    // A new connection, which the callee now owns, from the peer with this address text.
    using Accepted = std::function<void(int descriptor, const QString &peer)>;
    // A connection was turned away; `error` is the system's reason (errno).
    using Refused = std::function<void(int error)>;

    ListenAcceptor(Accepted accepted, Refused refused);
    ~ListenAcceptor() override;

    // Takes over `descriptor`, a listening socket, and starts accepting.
    void start(int descriptor);
    void close();
    quint16 port() const;

private:
    void acceptPending();
    // Takes one connection off the queue with the spare descriptor and closes it; false
    // when that was not possible.
    bool closeNewest();
    void pause();
    void resume();

    Accepted accepted;
    Refused refused;
    int listenDescriptor = -1;
    int spare = -1;
    std::unique_ptr<QSocketNotifier> notifier;
    QTimer retry;
};

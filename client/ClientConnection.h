#pragma once

#include "client/ConnectionStop.h"
#include "client/ConnectionTimings.h"

#include <QThread>

class PictureLibrary;
typedef struct ssl_ctx_st SSL_CTX;

// The thread that serves one phone: it secures the accepted socket with TLS, runs the
// phone's session until the phone goes away or the connection is stopped, and
// releases everything it made. The listener owns it.
class ClientConnection : public QThread
{
    Q_OBJECT
public:
    // Takes over the accepted socket; `tls` and `pictures` must outlive the thread.
    ClientConnection(qintptr socketDescriptor, SSL_CTX *tls, const ConnectionTimings &timings,
                     PictureLibrary &pictures);
    ~ClientConnection() override;

    // Ends the session soon, from any thread: blocked reads, writes and pauses return.
    void requestStop() { stop.request(); }

signals:
    // A login passed the white list; delivered on the thread that owns this object.
    void sigConnected(const QString &name, const QString &address);
    void sigDisConnected(const QString &name, const QString &address);
    void sigLoginRefused(const QString &name, const QString &address);

protected:
    void run() override;

private:
    qintptr socketDescriptor;
    SSL_CTX *tls;
    ConnectionTimings timings;
    PictureLibrary &pictures;
    ConnectionStop stop;
};

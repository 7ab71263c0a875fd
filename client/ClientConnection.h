#pragma once

#include <QThread>

class QSslSocket;
class ClientDataHandler;

// The thread that serves one phone: it wraps the accepted descriptor in TLS, runs the
// phone's session until the phone goes away and then releases everything, itself
// included.
class ClientConnection : public QThread
{
    Q_OBJECT
public:
    explicit ClientConnection(qintptr socketDescriptor);
    ~ClientConnection() override;

signals:
    // A login passed the white list; emitted on the thread that owns this object.
    void sigConnected(const QString &name, const QString &address);
    void sigDisConnected(const QString &name, const QString &address);
    void sigLoginRefused(const QString &name, const QString &address);

public slots:
    void onDisconnected();

protected:
    void run() override;

private:
    bool loadCredentials();

    qintptr socketDescriptor;
    QSslSocket *socket = nullptr;
    ClientDataHandler *handler = nullptr;
};

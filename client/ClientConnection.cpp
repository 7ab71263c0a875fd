#include "client/ClientConnection.h"

#include "app/Settings.h"
#include "app/ThreadId.h"
#include "client/ClientDataHandler.h"
#include "client/ConnectionCount.h"

#include <QDebug>
#include <QFile>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>

#include <mutex>
#include <unistd.h>

namespace {

QByteArray readPem(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// The CA goes into the process-wide defaults once: adding it for every connection
// would grow that list by one certificate per phone that ever connected.
void addCaCertificatesOnce()
{
    static std::once_flag added;
    std::call_once(added, [] {
        QSslConfiguration defaults = QSslConfiguration::defaultConfiguration();
        defaults.addCaCertificates(certFolder + "/ca-cert.pem", QSsl::Pem,
                                   QSslCertificate::PatternSyntax::FixedString);
        QSslConfiguration::setDefaultConfiguration(defaults);
    });
}

} // namespace

ClientConnection::ClientConnection(qintptr socketDescriptor) : socketDescriptor(socketDescriptor)
{
    qDebug() << "ClientConnection::ClientConnection " << socketDescriptor << ", conn "
             << connectionCount.load();
}

ClientConnection::~ClientConnection()
{
    qDebug() << "ClientConnection::~ClientConnection " << socketDescriptor << ", conn "
             << connectionCount.load();
}

bool ClientConnection::loadCredentials()
{
    addCaCertificatesOnce();

    const QString keyPath = certFolder + "/server-key.pem";
    const QString certPath = certFolder + "/server-cert.pem";
    const QSslKey key(readPem(keyPath), QSsl::Rsa, QSsl::Pem, QSsl::PrivateKey, QByteArray());
    const QSslCertificate certificate(readPem(certPath), QSsl::Pem);
    if (key.isNull() || certificate.isNull()) {
        // Never talk to a phone without encryption.
        qWarning() << "ClientConnection::run cannot load TLS" << (key.isNull() ? keyPath : certPath)
                   << "- connection refused";
        return false;
    }
    socket->setPrivateKey(key);
    socket->setLocalCertificate(certificate);
    socket->setPeerVerifyMode(QSslSocket::VerifyNone);
    return true;
}

void ClientConnection::run()
{
    qDebug() << "ClientConnection::run " << threadId();
    socket = new QSslSocket;
    const bool ready = loadCredentials();
    handler = new ClientDataHandler(socket);
    if (!ready || !socket->setSocketDescriptor(socketDescriptor)) {
        if (!ready)
            ::close(static_cast<int>(socketDescriptor));
        delete socket;
        delete handler;
        return;
    }
    socket->startServerEncryption();
    const bool connected =
        connect(socket, &QSslSocket::disconnected, this, &ClientConnection::onDisconnected);
    qDebug() << "ClientConnection::run " << threadId() << " peer " << connected;
    connect(socket, &QSslSocket::readyRead, handler, &ClientDataHandler::onReadReady);
    // Queued to this object's thread, behind any login the phone made before it left.
    connect(handler, &ClientDataHandler::sigConnected, this, &ClientConnection::sigConnected);
    connect(handler, &ClientDataHandler::sigLoginRefused, this, &ClientConnection::sigLoginRefused);

    exec();

    socket->disconnectFromHost();
    socket->close();
    delete socket;
    delete handler;
}

void ClientConnection::onDisconnected()
{
    qDebug() << "ClientConnection::onDisconnected " << socketDescriptor;
    qInfo() << "Disconnect user " << handler->name << " from " << handler->address;
    emit sigDisConnected(handler->name, handler->address);
    quit();
}

/*
 * Tests the search listener, ServerSearch run on a thread by SearchServerThread, and the
 * SearchLink it publishes: loopback-only binding, the key check on every incoming connection,
 * replacing the engine connection on newKey, two links that stay apart, sockets not passed on to
 * child processes, shutdown without leaking descriptors, and port sharing. A message handler
 * installed for the whole test case records every info and warning line under a mutex, since the
 * server thread logs too, and passes each message on to the handler it replaced. init clears that
 * record, and cleanup closes the shared link after every test. Small helpers use raw POSIX sockets
 * and /proc to see which descriptors are open.
 */
#include "search/EngineKey.h"
#include "search/SearchExchange.h"
#include "search/SearchLink.h"
#include "search/ServerSearch.h"
#include "tests/common/LoopbackSocket.h"
#include "tests/common/SearchFakeEngine.h"
#include "tests/common/SearchServerThread.h"

#include <QDir>
#include <QMutex>
#include <QProcess>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

// The listener: where it listens, what it accepts and how quitting ends it.
class ServerTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void listensOnLoopbackOnly();
    void refusesConnectionsWithoutTheKey_data();
    void refusesConnectionsWithoutTheKey();
    void acceptsOneEnginePerLaunch();
    void linksShareNothing();
    void childProcessesInheritNoSearchSocket();
    void quitWithoutEngineEndsTheWaitQuietly();
    void quitClosesTheEngineConnection();
    void sharesItsPortWithReusePortListeners();
    void bindFailsOnPortHeldWithoutReusePort();

private:
    // Shared by most tests; closed in cleanup so each test starts with no listener and no engine.
    SearchLink link;
};

namespace {

QMutex messagesMutex;
QStringList messages; // "<level>: <text>" of every info and warning, from any thread
// The handler that was installed before recordMessage; it is restored in cleanupTestCase.
QtMessageHandler testLogger = nullptr;

// Messages of other levels are not recorded, but every message, recorded or not, still goes to the
// earlier handler.
void recordMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtInfoMsg || type == QtWarningMsg) {
        QMutexLocker lock(&messagesMutex);
        messages.append((type == QtInfoMsg ? "info: " : "warning: ") + text);
    }
    testLogger(type, context, text);
}

QStringList recordedMessages()
{
    QMutexLocker lock(&messagesMutex);
    // Returns a copy taken under the lock, so the caller can compare it while the server thread
    // appends.
    return messages;
}

// Reads back the port a socket got, in host order; this is how a listener bound to port 0 learns
// which port the kernel chose.
int localPort(int fd)
{
    sockaddr_in address = {};
    socklen_t size = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &size);
    return ntohs(address.sin_port);
}

// A loopback listener on `port` (0: any), with or without SO_REUSEPORT.
int holdPort(bool reusePort, int port = 0)
{
    // SOCK_CLOEXEC keeps the holder out of child processes such as the shell started by
    // childDescriptors.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    // SO_REUSEPORT has to be set before bind, and a second listener shares the port only if it
    // sets the option too.
    if (reusePort)
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &on, sizeof on);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(quint16(port));
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
        ::listen(fd, 1) != 0) {
        ::close(fd);
        // On failure the socket is closed and -1 returned; callers check the result with QVERIFY.
        return -1;
    }
    return fd;
}

int openDescriptors()
{
    // Counting the entries of /proc/self/fd before and after a server's life shows whether it
    // closed every descriptor it opened.
    return QDir("/proc/self/fd").entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size();
}

// What a freshly started child process holds open, as "socket:[inode]" and the like.
QString childDescriptors()
{
    QProcess child;
    // Inside the child shell $$ is the shell's own pid, and readlink turns each of its descriptors
    // into a name such as socket:[inode], pipe:[inode] or a file path.
    child.start("/bin/sh", {"-c", "for f in /proc/$$/fd/*; do readlink \"$f\"; done"});
    child.waitForFinished(10000);
    return QString::fromLocal8Bit(child.readAllStandardOutput());
}

QString socketName(int fd)
{
    struct stat status = {};
    ::fstat(fd, &status);
    // fstat gives a socket's inode, the same number readlink shows, so the name matches however
    // many descriptors refer to that socket.
    return QString("socket:[%1]").arg(status.st_ino);
}

} // namespace

void ServerTest::initTestCase()
{
    // Installed once for the whole test case; qInstallMessageHandler returns the handler it
    // replaced.
    testLogger = qInstallMessageHandler(recordMessage);
}

void ServerTest::cleanupTestCase()
{
    qInstallMessageHandler(testLogger);
}

void ServerTest::init()
{
    QMutexLocker lock(&messagesMutex);
    messages.clear();
}

void ServerTest::cleanup()
{
    // Closing the link here also runs when a test fails before its own stop.
    link.close();
}

void ServerTest::listensOnLoopbackOnly()
{
    SearchServerThread server(link);
    QVERIFY(server.start());
    sockaddr_in address = {};
    socklen_t size = sizeof address;
    QCOMPARE(
        ::getsockname(link.listenerDescriptor(), reinterpret_cast<sockaddr *>(&address), &size), 0);
    QCOMPARE(ntohl(address.sin_addr.s_addr), quint32(INADDR_LOOPBACK));
    QCOMPARE(int(ntohs(address.sin_port)), server.port());
    QVERIFY(server.stop());
}

void ServerTest::refusesConnectionsWithoutTheKey_data()
{
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<bool>("keyCutShort");
    QTest::addColumn<bool>("staysSilent");

    // Rows: nothing sent then the write side closed, nothing sent and the socket left open, all
    // but the last byte of the real key, and a freshly generated key that is not the server's.
    QTest::newRow("nothing, then closed") << QByteArray() << false << false;
    QTest::newRow("nothing, silent") << QByteArray() << false << true;
    QTest::newRow("the key cut short, then closed") << QByteArray() << true << false;
    QTest::newRow("another key") << EngineKey::generate() << false << false;
}

// A local program that connects first is refused, and the engine still gets in.
void ServerTest::refusesConnectionsWithoutTheKey()
{
    QFETCH(QByteArray, sent);
    QFETCH(bool, keyCutShort);
    QFETCH(bool, staysSilent);

    SearchServerThread server(link);
    QVERIFY(server.start());
    if (keyCutShort)
        sent = server.key().left(EngineKey::size - 1);
    const int intruder = connectLoopback(server.port());
    QVERIFY(intruder >= 0);
    ::send(intruder, sent.constData(), size_t(sent.size()), MSG_NOSIGNAL);
    if (!staysSilent)
        ::shutdown(intruder, SHUT_WR);
    char byte;
    QCOMPARE(::recv(intruder, &byte, 1, 0), ssize_t(0)); // closed by the server
    ::close(intruder);
    // No engine connection is stored for a refused client.
    QCOMPARE(link.engineDescriptor(), -1);

    SearchFakeEngine engine;
    QVERIFY(engine.connectTo(server.port(), server.key()));
    QVERIFY(server.waitForEngine());
    // The fake engine sends each request back, so getting the same bytes shows the exchange
    // reached it.
    QCOMPARE(link.exchange("engine?", DesktopSearchCommand), QByteArray("engine?"));
    // QTRY is needed because the server thread logs these lines; the refusal must come before the
    // connection and be logged only once.
    QTRY_COMPARE(recordedMessages(),
                 (QStringList{"info: search port: refused a connection without the engine's key",
                              "info: search engine connected"}));
    QVERIFY(server.stop());
}

// Each launch key lets exactly one connection in; the next launch replaces it.
void ServerTest::acceptsOneEnginePerLaunch()
{
    SearchServerThread server(link);
    QVERIFY(server.start());
    SearchFakeEngine first;
    QVERIFY(first.connectTo(server.port(), server.key()));
    QVERIFY(server.waitForEngine());
    // Logged right after the connection is stored, on the server thread.
    QTRY_COMPARE(recordedMessages(), QStringList{"info: search engine connected"});

    SearchFakeEngine again;
    // A second connection with the same key is closed: each key lets in just one connection.
    QVERIFY(again.connectTo(server.port(), server.key()));
    QVERIFY(again.waitForDisconnected());
    // The exchange still reaches the first engine, which has seen exactly this one request.
    QCOMPARE(link.exchange("which?", DesktopSearchCommand), QByteArray("which?"));
    QCOMPARE(first.requests().size(), 1);

    const QByteArray oldKey = server.key();
    server.newKey(); // the next engine is being launched: the first one's connection ends
    QVERIFY(first.waitForDisconnected());
    QCOMPARE(link.engineDescriptor(), -1);
    SearchFakeEngine late;
    // A connection with the key from before newKey is closed as well.
    QVERIFY(late.connectTo(server.port(), oldKey));
    QVERIFY(late.waitForDisconnected());
    SearchFakeEngine second;
    QVERIFY(second.connectTo(server.port(), server.key()));
    QVERIFY(server.waitForEngine());
    QCOMPARE(link.exchange("which now?", DesktopSearchCommand), QByteArray("which now?"));
    QCOMPARE(second.requests().size(), 1);
    // The first engine got nothing more after it was disconnected.
    QCOMPARE(first.requests().size(), 1);
    QVERIFY(server.stop());
}

// Two links, as two tests or two programs would make: each keeps its own listener,
// engine and exchanges.
void ServerTest::linksShareNothing()
{
    SearchLink otherLink;
    SearchServerThread server(link);
    SearchServerThread other(otherLink);
    QVERIFY(server.start());
    QVERIFY(other.start());
    // Each server thread listens on a port of its own.
    QVERIFY(server.port() != other.port());
    SearchFakeEngine engine;
    SearchFakeEngine otherEngine;
    QVERIFY(engine.connectTo(server.port(), server.key()));
    QVERIFY(otherEngine.connectTo(other.port(), other.key()));
    QVERIFY(server.waitForEngine());
    QVERIFY(other.waitForEngine());

    QCOMPARE(link.exchange("mine", DesktopSearchCommand), QByteArray("mine"));
    QCOMPARE(otherLink.exchange("theirs", PhoneSearchCommand), QByteArray("theirs"));
    QCOMPARE(engine.requests().size(), 1);
    QCOMPARE(otherEngine.requests().size(), 1);
    QVERIFY(server.stop());
    QVERIFY(engine.waitForDisconnected());
    // Stopping one server leaves the other link and its engine working.
    QCOMPARE(otherLink.exchange("still there?", DesktopSearchCommand), QByteArray("still there?"));
    QVERIFY(other.stop());
}

void ServerTest::childProcessesInheritNoSearchSocket()
{
    SearchServerThread server(link);
    QVERIFY(server.start());
    // While the server waits, it holds the published listener and a private duplicate of
    // it; both are the same socket, so one name covers them.
    const QString listener = socketName(link.listenerDescriptor());
    // A child started while the server waits holds neither the listener nor its duplicate.
    QVERIFY(!childDescriptors().contains(listener));

    SearchFakeEngine engine;
    QVERIFY(engine.connectTo(server.port(), server.key()));
    QVERIFY(server.waitForEngine());
    const QString held = childDescriptors();
    QVERIFY2(held.contains("pipe:") || held.contains("/dev/"), qPrintable(held)); // it did list
    // Once the engine is in, the child holds neither the listener nor the engine connection.
    QVERIFY(!held.contains(listener));
    QVERIFY(!held.contains(socketName(link.engineDescriptor())));
    QVERIFY(server.stop());
}

void ServerTest::quitWithoutEngineEndsTheWaitQuietly()
{
    // The count taken before the server exists must be the same once the server and its thread are
    // gone.
    const int descriptorsBefore = openDescriptors();
    {
        SearchServerThread server(link);
        QVERIFY(server.start());
        QVERIFY(server.stop()); // the thread ends although no engine ever connected
        QCOMPARE(link.listenerDescriptor(), -1);
    }
    QCOMPARE(openDescriptors(), descriptorsBefore);
    // Quitting before any engine connected logs nothing at all.
    QCOMPARE(recordedMessages(), QStringList());
}

void ServerTest::quitClosesTheEngineConnection()
{
    const int descriptorsBefore = openDescriptors();
    {
        SearchServerThread server(link);
        QVERIFY(server.start());
        SearchFakeEngine engine;
        QVERIFY(engine.connectTo(server.port(), server.key()));
        QVERIFY(server.waitForEngine());
        QVERIFY(server.stop());
        QVERIFY(engine.waitForDisconnected());
        QCOMPARE(link.engineDescriptor(), -1);
        QCOMPARE(link.listenerDescriptor(), -1);
    }
    // The listener, its duplicate and the engine connection are all closed once the server is
    // destroyed.
    QCOMPARE(openDescriptors(), descriptorsBefore);
}

void ServerTest::sharesItsPortWithReusePortListeners()
{
    // A listener that set SO_REUSEPORT already holds the port.
    const int holder = holdPort(true);
    QVERIFY(holder >= 0);
    const int port = localPort(holder);
    SearchServerThread server(link);
    // Binding the same port only works because the server sets SO_REUSEPORT too.
    QVERIFY(server.start(port));
    QCOMPARE(server.port(), port);
    QVERIFY(server.stop());
    ::close(holder);
}

void ServerTest::bindFailsOnPortHeldWithoutReusePort()
{
    // Without SO_REUSEPORT on the holder, the server's bind on the same port fails.
    const int holder = holdPort(false);
    QVERIFY(holder >= 0);
    ServerSearch server(link);
    QVERIFY(!server.listen(localPort(holder)));
    // Since listen failed there is no listener to wait on, so the call returns at once.
    server.startServer(); // returns at once: nothing to wait for
    QCOMPARE(recordedMessages(), QStringList{"warning: search engine start failed"});
    QCOMPARE(server.boundPort(), 0);
    // No bound port and no listener descriptor are published after the failure.
    QCOMPARE(link.listenerDescriptor(), -1);
    ::close(holder);
}

QTEST_GUILESS_MAIN(ServerTest)
#include "tst_search_server.moc"

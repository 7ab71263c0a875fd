#include "tests/common/SearchServerThread.h"

#include "app/Settings.h"
#include "search/EngineKey.h"
#include "search/SearchSockets.h"
#include "search/ServerSearch.h"

#include <QTest>

namespace {
// Long enough for an engine to send its key right after connecting, short enough that
// a test with a silent peer does not wait out the program's own limit.
constexpr int testKeyWaitMs = 500;
} // namespace

SearchServerThread::SearchServerThread() : server(new ServerSearch)
{
    server->setKeyWaitMs(testKeyWaitMs);
    server->moveToThread(&thread);
}

SearchServerThread::~SearchServerThread()
{
    if (!stop()) {
        thread.terminate();
        thread.wait();
    }
    delete server;
}

bool SearchServerThread::start(int port, int timeoutMs)
{
    searchPort = port;
    newKey();
    thread.start();
    QMetaObject::invokeMethod(server, "startServer", Qt::QueuedConnection);
    return QTest::qWaitFor([this] { return server->boundPort() > 0; }, timeoutMs);
}

QByteArray SearchServerThread::newKey()
{
    expectEngine(EngineKey::generate());
    return engineKey;
}

void SearchServerThread::expectEngine(const QByteArray &key)
{
    engineKey = key;
    server->expectEngine(key);
}

int SearchServerThread::port() const
{
    return server->boundPort();
}

bool SearchServerThread::waitForEngine(int timeoutMs)
{
    return QTest::qWaitFor([] { return searchEngineSocket >= 0; }, timeoutMs);
}

bool SearchServerThread::stop(int timeoutMs)
{
    closeSearchSockets();
    thread.quit();
    return thread.wait(timeoutMs);
}

#include "tests/common/SearchServerThread.h"

#include "search/EngineKey.h"
#include "search/SearchLink.h"
#include "search/ServerSearch.h"

#include <QTest>

namespace {
// Long enough for an engine to send its key right after connecting, short enough that
// a test with a silent peer does not wait out the program's own limit.
constexpr int testKeyWaitMs = 500;
} // namespace

SearchServerThread::SearchServerThread(SearchLink &link)
    : link(link), server(new ServerSearch(link))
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

bool SearchServerThread::start(int port)
{
    newKey();
    if (!server->listen(port))
        return false;
    thread.start();
    QMetaObject::invokeMethod(server, "startServer", Qt::QueuedConnection);
    return true;
}

QByteArray SearchServerThread::newKey()
{
    expectEngine(EngineKey::generate());
    return engineKey;
}

void SearchServerThread::expectEngine(const QByteArray &key)
{
    engineKey = key;
    link.expectEngine(key);
}

int SearchServerThread::port() const
{
    return server->boundPort();
}

bool SearchServerThread::waitForEngine(int timeoutMs) const
{
    return QTest::qWaitFor([this] { return link.engineDescriptor() >= 0; }, timeoutMs);
}

bool SearchServerThread::stop(int timeoutMs)
{
    link.close();
    thread.quit();
    return thread.wait(timeoutMs);
}

#include "tests/common/SearchServerThread.h"

#include "app/Settings.h"
#include "search/SearchSockets.h"
#include "search/ServerSearch.h"

#include <QTest>

SearchServerThread::SearchServerThread() : server(new ServerSearch)
{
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
    thread.start();
    QMetaObject::invokeMethod(server, "startServer", Qt::QueuedConnection);
    return QTest::qWaitFor([this] { return server->boundPort() > 0; }, timeoutMs);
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

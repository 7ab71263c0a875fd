#pragma once

#include <QProcess>
#include <QTemporaryDir>

// A copy of the real program started for a benchmark, in a scratch folder under the
// home folder, with fresh certificates and a free phone port.
class BenchServer
{
public:
    ~BenchServer();

    // `members` are extra configuration members, e.g. R"("search_folder":"/x")".
    bool start(const QString &members = QString());
    quint16 port() const { return mediaPort; }
    qint64 pid() const { return server.processId(); }
    // A line of /proc/<pid>/status in KiB, e.g. "VmRSS:".
    qint64 statusKiB(const char *field) const;
    void stop();

private:
    QTemporaryDir dir{QDir::homePath() + "/.tollivar-bench-XXXXXX"};
    QProcess server;
    quint16 mediaPort = 0;
};

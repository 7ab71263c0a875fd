#pragma once

#include <QProcess>
#include <QTemporaryDir>

// A copy of the real program started for a benchmark, in a scratch folder under the
// home folder, with fresh certificates and a free phone port, which it reads from the
// program's log.
class BenchServer
{
public:
    ~BenchServer();

    // Runs the program under this open file limit, "soft:hard" as prlimit(1) takes it.
    void limitDescriptors(const QString &softColonHard) { nofile = softColonHard; }
    // `members` are extra configuration members, e.g. R"("search_folder":"/x")". True
    // once the program listens for phones.
    bool start(const QString &members = QString());
    bool running() const { return server.state() != QProcess::NotRunning; }
    // How it ended, e.g. "exit code 0" or "crashed".
    QString endText() const;
    quint16 port() const { return mediaPort; }
    qint64 pid() const { return server.processId(); }
    // A line of /proc/<pid>/status in KiB, e.g. "VmRSS:".
    qint64 statusKiB(const char *field) const;
    // Descriptors the program holds open; -1 when it is gone.
    int openDescriptors() const;
    void stop();

private:
    quint16 waitForPhonePort() const;

    QTemporaryDir dir{QDir::homePath() + "/.tollivar-bench-XXXXXX"};
    QProcess server;
    quint16 mediaPort = 0;
    QString nofile;
};

/*
 * Starts a copy of the program in a scratch folder and reports on it while it runs. start copies
 * the binary into bin, writes a config asking for free ports, makes certificates, sets an
 * offscreen environment and launches it, under prlimit when a limit was set. It then polls the log
 * folder until a log line names the phone port. statusKiB and openDescriptors read /proc through
 * pid(), so they only mean something while the process runs; the destructor calls stop.
 */
#include "BenchServer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QThread>

#include <cstdio>

namespace {

// How long a start may take until the program listens for phones.
constexpr int startTimeoutMs = 60000;

} // namespace

BenchServer::~BenchServer()
{
    stop();
}

bool BenchServer::start(const QString &members)
{
    QDir(dir.path()).mkpath("bin");
    QDir(dir.path()).mkpath("log");
    const QString appDir = dir.filePath("bin");
    // TOLLIVAR_BENCH_PROGRAM names another build to measure, e.g. an older one.
    const QString program = qEnvironmentVariable("TOLLIVAR_BENCH_PROGRAM",
                                                 QStringLiteral(TOLLIVAR_BIN_DIR "/tollivar"));
    QFile::copy(program, appDir + "/tollivar");
    QFile config(appDir + "/config");
    config.open(QIODevice::WriteOnly);
    // The extra members follow a comma so the config stays one object: `"search_folder":"/x"`
    // gives {"media_port":0,"search_port":0,"search_folder":"/x"}, and empty members add nothing.
    const QString extra = members.isEmpty() ? QString() : "," + members;
    // Free ports, picked by the program.
    config.write(QString(R"({"media_port":0,"search_port":0%1})").arg(extra).toUtf8());
    config.close();
    QProcess::execute(
        "sh", {QStringLiteral(TOLLIVAR_SOURCE_DIR "/scripts/make-certs.sh"), appDir + "/cert"});
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("QT_QUICK_BACKEND", "software");
    server.setProcessEnvironment(env);
    if (nofile.isEmpty()) {
        server.setProgram(appDir + "/tollivar");
    } else {
        // prlimit runs the program in its own process, so pid() stays right.
        server.setProgram("prlimit");
        server.setArguments({"--nofile=" + nofile, appDir + "/tollivar"});
    }
    server.start();
    if (!server.waitForStarted())
        return false;
    // Zero means the process ended or the deadline passed before a port was seen, so start fails.
    mediaPort = waitForPhonePort();
    return mediaPort != 0;
}

quint16 BenchServer::waitForPhonePort() const
{
    // Requiring the newline matches only a finished line, so a port number still being written is
    // not read short.
    static const QRegularExpression line("^Listening for phones on port (\\d+)\n",
                                         QRegularExpression::MultilineOption);
    const QDir logDir(dir.filePath("log"));
    const QDeadlineTimer deadline(startTimeoutMs);
    while (running() && !deadline.hasExpired()) {
        // Every file is read whole on each pass, as the log's name is not known here.
        for (const QString &name : logDir.entryList(QDir::Files)) {
            QFile log(logDir.filePath(name));
            log.open(QIODevice::ReadOnly);
            const QRegularExpressionMatch found = line.match(QString::fromLocal8Bit(log.readAll()));
            if (found.hasMatch())
                return quint16(found.captured(1).toUInt());
        }
        QThread::msleep(50);
    }
    std::fprintf(stderr, "The program did not say which port it listens on for phones\n");
    return 0;
}

qint64 BenchServer::statusKiB(const char *field) const
{
    QFile status(QString("/proc/%1/status").arg(pid()));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

int BenchServer::openDescriptors() const
{
    // The entries are links, most of them to sockets, which only QDir::System lists.
    const QDir fds(QString("/proc/%1/fd").arg(pid()));
    if (!running() || !fds.exists())
        return -1;
    return fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size();
}

QString BenchServer::endText() const
{
    // A crash is reported before the exit code, which Qt only defines for a normal exit.
    if (server.exitStatus() == QProcess::CrashExit)
        return "crashed";
    return QString("exit code %1").arg(server.exitCode());
}

void BenchServer::stop()
{
    // Returning early lets stop run again from the destructor after an explicit call.
    if (server.state() == QProcess::NotRunning)
        return;
    server.terminate();
    server.waitForFinished(10000);
}

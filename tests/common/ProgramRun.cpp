#include "tests/common/ProgramRun.h"

#include "tests/common/TestDirs.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QThread>

#include <csignal>

namespace {

// Checks `condition` until it holds, `program` has ended or `timeoutMs` have passed.
template <typename Condition>
bool waitUntil(const QProcess &program, Condition condition, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired() || program.state() == QProcess::NotRunning)
            return false;
        QThread::msleep(50);
    }
    return true;
}

} // namespace

ProgramRun::ProgramRun(const QByteArray &config) : dir(makeScratchDir())
{
    QDir root(dir->path());
    root.mkpath("bin");
    root.mkpath("log");
    QFile::copy(QStringLiteral(TOLLIVAR_BIN_DIR "/tollivar"), appDir() + "/tollivar");
    writeFile(appDir() + "/config", config);
    proc.setProgram(appDir() + "/tollivar");
    proc.setWorkingDirectory(QDir::rootPath());
    proc.setProcessChannelMode(QProcess::ForwardedErrorChannel);
}

ProgramRun::~ProgramRun()
{
    if (proc.state() != QProcess::NotRunning) {
        proc.kill();
        proc.waitForFinished(5000);
    }
}

QString ProgramRun::appDir() const
{
    return dir->filePath("bin");
}

void ProgramRun::installCertificates()
{
    QDir(appDir()).mkpath("cert");
    for (const char *name : {"ca-cert.pem", "server-cert.pem", "server-key.pem"})
        QFile::copy(testCertDir() + "/" + name, appDir() + "/cert/" + name);
}

void ProgramRun::installSearchEngine()
{
    QFile::copy(QStringLiteral(TOLLIVAR_BIN_DIR "/kesto.jar"), appDir() + "/kesto.jar");
}

QProcessEnvironment ProgramRun::environment() const
{
    const QProcessEnvironment set = proc.processEnvironment();
    return set.isEmpty() ? QProcessEnvironment::systemEnvironment() : set;
}

void ProgramRun::setEnvironment(const QString &name, const QString &value)
{
    QProcessEnvironment changed = environment();
    changed.insert(name, value);
    proc.setProcessEnvironment(changed);
}

void ProgramRun::withoutDisplay()
{
    QProcessEnvironment changed = environment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "QT_QUICK_BACKEND"})
        changed.remove(name);
    proc.setProcessEnvironment(changed);
}

void ProgramRun::start()
{
    proc.start();
    proc.waitForStarted();
}

QString ProgramRun::logText() const
{
    const QDir logDir(dir->filePath("log"));
    QString text;
    for (const QString &name : logDir.entryList(QDir::Files, QDir::Name))
        text += QString::fromLocal8Bit(readFile(logDir.filePath(name)));
    return text;
}

bool ProgramRun::waitForLog(const QString &text, int timeoutMs)
{
    return waitUntil(
        proc, [&] { return logText().contains(text); }, timeoutMs);
}

quint16 ProgramRun::waitForPhonePort(int timeoutMs)
{
    static const QRegularExpression line("^Listening for phones on port (\\d+)\n",
                                         QRegularExpression::MultilineOption);
    QRegularExpressionMatch last;
    waitUntil(
        proc,
        [&] {
            // The last start's line: a log folder may hold the lines of earlier starts.
            for (auto matches = line.globalMatch(logText()); matches.hasNext();)
                last = matches.next();
            return last.hasMatch();
        },
        timeoutMs);
    return last.hasMatch() ? quint16(last.captured(1).toUInt()) : 0;
}

bool ProgramRun::terminate(int timeoutMs)
{
    ::kill(static_cast<pid_t>(proc.processId()), SIGTERM);
    return proc.waitForFinished(timeoutMs);
}

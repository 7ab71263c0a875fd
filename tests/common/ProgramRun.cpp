/*
 * Runs the real program as a child process in a scratch folder, in either the portable or the
 * system folder layout. The constructor creates the folders, copies the executable (and in the
 * system layout the logo and the XDG environment), writes the config file and prepares the
 * QProcess; certificate, search engine and environment calls take effect only before start. Tests
 * then poll the log folder through waitForLog and waitForPhonePort, which give up early once the
 * child has ended, and stop it with terminate; the destructor kills anything still running.
 */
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
    // Polls every 50 ms without processing events, so it suits watching a child process rather
    // than objects in this thread.
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        // The condition is tested first, so one that already holds passes even after the program
        // has ended.
        if (deadline.hasExpired() || program.state() == QProcess::NotRunning)
            return false;
        QThread::msleep(50);
    }
    return true;
}

} // namespace

ProgramRun::ProgramRun(const QByteArray &config, Layout layout) : dir(makeScratchDir())
{
    QDir root(dir->path());
    if (layout == Layout::Portable) {
        programFolder = root.filePath("bin");
        dataFolder = programFolder;
        settingsFolder = programFolder;
        logs = root.filePath("log");
        lock = programFolder + "/tollivar.lock";
        root.mkpath("bin");
        root.mkpath("log");
        // appDir() is the programFolder set just above, so the copy lands in bin.
        QFile::copy(QStringLiteral(TOLLIVAR_BIN_DIR "/tollivar"), appDir() + "/tollivar");
    } else {
        programFolder = root.filePath("usr/bin");
        dataFolder = root.filePath("usr/share/tollivar");
        settingsFolder = root.filePath("config/tollivar");
        logs = root.filePath("state/tollivar/log");
        lock = root.filePath("runtime/tollivar.lock");
        for (const QString &folder :
             {programFolder, dataFolder, settingsFolder, root.filePath("runtime")})
            root.mkpath(folder);
        QFile::copy(QStringLiteral(TOLLIVAR_SYSTEM_PROGRAM), appDir() + "/tollivar");
        QFile::copy(QStringLiteral(TOLLIVAR_BIN_DIR "/logo.png"), dataFolder + "/logo.png");
        // Owner-only access, as the XDG base directory rules demand of XDG_RUNTIME_DIR.
        QFile::setPermissions(root.filePath("runtime"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The first change copies this process's environment, so variables not set here stay
        // inherited.
        setEnvironment("HOME", root.filePath("home"));
        setEnvironment("XDG_CONFIG_HOME", root.filePath("config"));
        setEnvironment("XDG_STATE_HOME", root.filePath("state"));
        setEnvironment("XDG_CACHE_HOME", root.filePath("cache"));
        setEnvironment("XDG_RUNTIME_DIR", root.filePath("runtime"));
    }
    // Written after the folders exist; in the portable layout it sits in bin beside the
    // executable.
    writeFile(settingsFolder + "/config", config);
    proc.setProgram(appDir() + "/tollivar");
    // Starting from the filesystem root keeps paths relative to the working directory away from
    // the scratch and build folders.
    proc.setWorkingDirectory(QDir::rootPath());
    // The child's stderr goes straight to the test output, while stdout stays captured.
    proc.setProcessChannelMode(QProcess::ForwardedErrorChannel);
}

ProgramRun::~ProgramRun()
{
    // kill ends it at once without shutdown; waiting lets it be reaped before the scratch folder
    // is removed.
    if (proc.state() != QProcess::NotRunning) {
        proc.kill();
        proc.waitForFinished(5000);
    }
}

QString ProgramRun::root() const
{
    return dir->path();
}

void ProgramRun::installCertificates()
{
    QDir(configFolder()).mkpath("cert");
    // QFile::copy does not overwrite, so a second call leaves existing files as they are.
    for (const char *name : {"ca-cert.pem", "server-cert.pem", "server-key.pem"})
        QFile::copy(testCertDir() + "/" + name, configFolder() + "/cert/" + name);
}

void ProgramRun::installSearchEngine()
{
    QFile::copy(QStringLiteral(TOLLIVAR_BIN_DIR "/kesto.jar"), dataFolder + "/kesto.jar");
}

QProcessEnvironment ProgramRun::environment() const
{
    // A QProcess environment never set is empty, meaning the child inherits this one; starting
    // from the system environment keeps changes on top of it.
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
    // Blocks until the child has started or failed to start.
    proc.waitForStarted();
}

QString ProgramRun::logText() const
{
    const QDir logDir(logs);
    QString text;
    // Every file in the folder, concatenated in name order and reread on each call.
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
    // Multiline mode anchors ^ at each line start, and the required newline keeps a line still
    // being written from matching.
    static const QRegularExpression line("^Listening for phones on port (\\d+)\n",
                                         QRegularExpression::MultilineOption);
    QRegularExpressionMatch last;
    // The wait's result is not used; last tells whether a line was found.
    waitUntil(
        proc,
        [&] {
            // The last start's line: a log folder may hold the lines of earlier starts.
            for (auto matches = line.globalMatch(logText()); matches.hasNext();)
                last = matches.next();
            return last.hasMatch();
        },
        timeoutMs);
    // A captured number that does not parse gives 0.
    return last.hasMatch() ? quint16(last.captured(1).toUInt()) : 0;
}

bool ProgramRun::terminate(int timeoutMs)
{
    const qint64 pid = proc.processId();
    // A process id of 0 would signal this whole process group.
    if (pid <= 0)
        return proc.state() == QProcess::NotRunning;
    ::kill(static_cast<pid_t>(pid), SIGTERM);
    return proc.waitForFinished(timeoutMs);
}

#pragma once

#include <QMetaType>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// The real program in a scratch folder, started from another working directory.
// Portable: copied into "<scratch>/bin/" (its appDir) with a "log" folder beside it.
// System: the program built for the system layout, installed as "<scratch>/usr/bin/
// tollivar" with its logo in "<scratch>/usr/share/tollivar/", run with HOME and the
// XDG folders (config, state, cache, runtime) in the scratch folder.
class ProgramRun
{
public:
    enum class Layout
    {
        Portable,
        System
    };

    // Copies the executable and writes `config` (JSON) as its configuration file.
    explicit ProgramRun(const QByteArray &config, Layout layout = Layout::Portable);
    ~ProgramRun();

    // The folder of the executable.
    QString appDir() const { return programFolder; }
    // Where config, id and cert/ are.
    QString configFolder() const { return settingsFolder; }
    QString logFolder() const { return logs; }
    // The lock file, with the environment as the constructor set it.
    QString lockFile() const { return lock; }
    // The scratch folder everything is in.
    QString root() const;
    // Copies the test certificates into the program's "cert" folder.
    void installCertificates();
    // Copies the search engine built beside the real program to where this copy finds it.
    void installSearchEngine();
    void setEnvironment(const QString &name, const QString &value);
    // Starts it as from a console with no display: no X11 or Wayland display and no Qt
    // platform variables.
    void withoutDisplay();
    void start();
    // How long a start may take: a sanitizer build of the windowed program, started cold
    // while the tests beside it keep both cores busy, can take tens of seconds.
    static constexpr int startTimeoutMs = 60000;
    // Waits until the log holds a line containing `text`.
    bool waitForLog(const QString &text, int timeoutMs = startTimeoutMs);
    // Waits until the program says it listens for phones and returns the port it names
    // (the one it picked when the configuration says 0); 0 when it does not say so.
    quint16 waitForPhonePort(int timeoutMs = startTimeoutMs);
    QString logText() const;
    // Sends SIGTERM and waits for the exit; false on a hang.
    bool terminate(int timeoutMs = 20000);
    QProcess &process() { return proc; }

private:
    // The child's environment as set so far: this process's until changed.
    QProcessEnvironment environment() const;

    std::unique_ptr<QTemporaryDir> dir;
    QString programFolder;
    QString dataFolder;
    QString settingsFolder;
    QString logs;
    QString lock;
    QProcess proc;
};

Q_DECLARE_METATYPE(ProgramRun::Layout)

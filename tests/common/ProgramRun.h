#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// The real program copied into "<scratch>/bin/" (its appDir) with a "log" folder
// beside it, started from another working directory.
class ProgramRun
{
public:
    // Copies the executable and writes `config` (JSON) as its configuration file.
    explicit ProgramRun(const QByteArray &config);
    ~ProgramRun();

    QString appDir() const;
    // Copies the test certificates into the program's "cert" folder.
    void installCertificates();
    // Copies the search engine built beside the real program next to this copy.
    void installSearchEngine();
    void setEnvironment(const QString &name, const QString &value);
    // Starts it as from a console with no display: no X11 or Wayland display and no Qt
    // platform variables.
    void withoutDisplay();
    void start();
    // Waits until the log holds a line containing `text`.
    bool waitForLog(const QString &text, int timeoutMs = 20000);
    // Waits until the program says it listens for phones and returns the port it names
    // (the one it picked when the configuration says 0); 0 when it does not say so.
    quint16 waitForPhonePort(int timeoutMs = 20000);
    QString logText() const;
    // Sends SIGTERM and waits for the exit; false on a hang.
    bool terminate(int timeoutMs = 20000);
    QProcess &process() { return proc; }

private:
    // The child's environment as set so far: this process's until changed.
    QProcessEnvironment environment() const;

    std::unique_ptr<QTemporaryDir> dir;
    QProcess proc;
};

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
    void start();
    // Waits until the log holds a line containing `text`.
    bool waitForLog(const QString &text, int timeoutMs = 20000);
    QString logText() const;
    // Sends SIGTERM and waits for the exit; false on a hang.
    bool terminate(int timeoutMs = 20000);
    QProcess &process() { return proc; }

private:
    std::unique_ptr<QTemporaryDir> dir;
    QProcess proc;
};

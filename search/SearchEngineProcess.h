#pragma once

#include "base/ServerConfig.h"
#include "search/EngineStatus.h"
#include "search/RelaunchBackoff.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTimer>

// Runs the search engine child process (a Java archive that connects back to the
// search port) for the shared folder: launches it, replaces it when the folder changes,
// launches it again with growing pauses when it ends without being asked to, and
// reports its state for the window. Lives on the main thread.
class SearchEngineProcess : public QObject
{
    Q_OBJECT
public:
    struct Timing
    {
        int firstRetryMs = 1000;
        int longestRetryMs = 60000;
        // A failure after running this long starts the pauses again from the first.
        int healthyMs = 60000;
        // How long an engine that is no longer wanted may take to save its index and end.
        int stopGraceMs = 2000;
    };

    // Launches the engine of config's program folder with its Java and language.
    explicit SearchEngineProcess(const ServerConfig &config, QObject *parent = nullptr);
    SearchEngineProcess(const ServerConfig &config, const Timing &timing,
                        QObject *parent = nullptr);
    ~SearchEngineProcess() override;

    // The Java program named by the configured Java folder ("java" when none).
    static QString javaProgram(const QString &configuredJavaPath);
    // The engine's arguments: a heap limit, -jar <program folder>/kesto.jar <folder>
    // <language> <port>.
    static QStringList arguments(const ServerConfig &config, const QString &folder, int port);

    // The search port the engines launched from now on connect to; 0 until set.
    void setPort(int searchPort) { port = searchPort; }

    // The process id of the running engine; 0 when none runs.
    qint64 processId() const;
    EngineStatus status() const { return current; }

public slots:
    // Ends the running engine, if any, and launches one on `folder`; none for an empty one.
    void setFolder(const QString &folder);
    // Ends every engine, giving each a moment to save its index, and launches none until
    // the next setFolder(). Returns within a few seconds whatever the engines do.
    void stop();

signals:
    // The launch key of the engine about to be launched, which alone may connect;
    // empty when no engine is wanted any more. Emitted before the engine starts.
    void sigEngineKey(const QByteArray &key);
    void sigStatusChanged(const QString &text, bool unavailable);

private:
    void launch();
    void retire();
    void endAll();
    void readOutput();
    void readDiagnostics();
    void onFailedToStart();
    void onFinished(int exitCode, QProcess::ExitStatus exitStatus);
    void fail(const QString &reason, qint64 ranMs);
    QString exitReason(int exitCode, QProcess::ExitStatus exitStatus) const;
    QString startFailureReason() const;
    void setStatus(const EngineStatus &status);

    const ServerConfig config;
    Timing timing;
    RelaunchBackoff backoff;
    QString folder;
    int port = 0;
    QString program;
    QProcess *engine = nullptr;
    QList<QProcess *> retiring;
    QElapsedTimer running;
    QTimer relaunchTimer;
    QByteArray diagnostics; // what the engine wrote to its standard error, not yet a line
    QString lastDiagnostic; // its last complete line
    QString reportedReason; // why the engine itself said it cannot search
    QString lastWarning;
    EngineStatus current;
};

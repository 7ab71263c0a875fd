#pragma once

#include <QString>
#include <QStringList>

class QProcess;

// Owns the search engine child process (a Java archive that connects back to the
// search port). The engine is launched at most once per run.
class SearchEngineProcess
{
public:
    static SearchEngineProcess *instance();

    // Launches the engine if it was not launched before and a search folder is set.
    void start();
    // Kills the engine process, if there is one, and waits up to 3 s for it.
    void stop();

    // The Java program named by the configured Java folder ("java" when none).
    static QString javaProgram(const QString &configuredJavaPath);
    // The engine's arguments: -jar <appDir>/kesto.jar <folder> <language> <port>.
    static QStringList arguments(const QString &folder);

private:
    SearchEngineProcess() = default;

    QProcess *process = nullptr;
    bool started = false;
};

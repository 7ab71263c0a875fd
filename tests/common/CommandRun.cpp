/*
 * Starts the program and blocks until it ends. On timeout it kills the child and waits again so
 * the child is reaped, returning -1; a crash also gives -1, otherwise the exit code comes back.
 */
#include "tests/common/CommandRun.h"

#include <QProcess>

int runCommand(const QString &program, const QStringList &arguments, QByteArray *output,
               int timeoutMs)
{
    QProcess process;
    process.setProcessChannelMode(output ? QProcess::MergedChannels : QProcess::ForwardedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    if (output)
        *output = process.readAll();
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

#include "search/SearchEngineProcess.h"

#include "search/EngineKey.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTextCodec>

#include <cstdio>

namespace {

// The engine's own exit status for "start me again": it has saved its index and ended
// because it could not go on (too many parsers hung, or its index closed itself).
constexpr int restartExitStatus = 75;
// Bounds the Java heap, so that a runaway document costs the engine, not the desktop.
const QString heapLimit = QStringLiteral("-Xmx512m");
// How long a process that was killed may take to be reaped.
constexpr int killWaitMs = 3000;
// The most of an unfinished line of diagnostics kept for the failure reason.
constexpr int maxLineBytes = 4096;

QProcessEnvironment engineEnvironment(const QByteArray &key)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Java decodes file names with the locale's encoding: under a non-UTF-8 locale it
    // could not name documents whose names are not plain ASCII.
    if (QTextCodec::codecForLocale()->mibEnum() != 106) // UTF-8
        environment.insert("LC_ALL", "C.UTF-8");
    environment.insert(EngineKey::variable, QString::fromLatin1(key));
    return environment;
}

QString seconds(int ms)
{
    return QString::number(ms / 1000.0) + " s";
}

void forward(const QByteArray &diagnostics)
{
    std::fwrite(diagnostics.constData(), 1, size_t(diagnostics.size()), stderr);
}

} // namespace

SearchEngineProcess::SearchEngineProcess(const ServerConfig &config, QObject *parent)
    : SearchEngineProcess(config, Timing(), parent)
{
}

SearchEngineProcess::SearchEngineProcess(const ServerConfig &config, const Timing &timing,
                                         QObject *parent)
    : QObject(parent), config(config), timing(timing),
      backoff(timing.firstRetryMs, timing.longestRetryMs, timing.healthyMs)
{
    relaunchTimer.setSingleShot(true);
    relaunchTimer.setTimerType(Qt::PreciseTimer); // a coarse timer may fire a little early
    connect(&relaunchTimer, &QTimer::timeout, this, &SearchEngineProcess::launch);
}

SearchEngineProcess::~SearchEngineProcess()
{
    endAll();
}

QString SearchEngineProcess::javaProgram(const QString &configuredJavaPath)
{
    const QString folder = configuredJavaPath.trimmed();
    if (folder.isEmpty())
        return QStringLiteral("java");
    return folder.endsWith('/') ? folder + "java" : folder + "/java";
}

QStringList SearchEngineProcess::arguments(const ServerConfig &config, const QString &folder,
                                           int port)
{
    const QString language =
        config.searchLang.isEmpty() ? QStringLiteral("eng") : config.searchLang;
    return {heapLimit, "-jar",   config.programFolder + "/kesto.jar",
            folder,    language, QString::number(port)};
}

qint64 SearchEngineProcess::processId() const
{
    return engine ? engine->processId() : 0;
}

void SearchEngineProcess::setFolder(const QString &newFolder)
{
    folder = newFolder;
    relaunchTimer.stop();
    retire();
    backoff.reset();
    lastWarning.clear();
    if (folder.isEmpty()) {
        emit sigEngineKey({});
        setStatus({});
        return;
    }
    EngineStatus starting;
    starting.state = EngineStatus::Starting;
    setStatus(starting);
    launch();
}

void SearchEngineProcess::stop()
{
    qDebug() << "--- stop server process --";
    emit sigEngineKey({});
    endAll();
    setStatus({});
}

void SearchEngineProcess::launch()
{
    const QByteArray key = EngineKey::generate();
    emit sigEngineKey(key); // before the engine can connect
    program = javaProgram(config.javaPath);
    const QStringList args = arguments(config, folder, port);
    qDebug() << "start server " << program;
    qDebug() << "start server " << (QStringList{program} + args).join(' ');
    engine = new QProcess(this);
    engine->setProcessEnvironment(engineEnvironment(key));
    connect(engine, &QProcess::readyReadStandardOutput, this, &SearchEngineProcess::readOutput);
    connect(engine, &QProcess::readyReadStandardError, this, &SearchEngineProcess::readDiagnostics);
    connect(engine, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            onFailedToStart();
    });
    connect(engine, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            &SearchEngineProcess::onFinished);
    diagnostics.clear();
    lastDiagnostic.clear();
    reportedReason.clear();
    running.start();
    // Program and arguments are passed apart, so folders with blanks stay one argument.
    engine->start(program, args, QIODevice::ReadWrite);
}

// The engine ends by itself once its connection is gone (the listener drops it when
// the next engine's key arrives); one that does not is killed after the grace period.
void SearchEngineProcess::retire()
{
    if (!engine)
        return;
    QProcess *old = engine;
    engine = nullptr;
    old->disconnect(this);
    retiring.append(old);
    // Its output is still read, so that it never blocks writing while it saves its index.
    connect(old, &QProcess::readyReadStandardOutput, old, [old] { old->readAllStandardOutput(); });
    connect(old, &QProcess::readyReadStandardError, old,
            [old] { forward(old->readAllStandardError()); });
    connect(old, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this, [this, old] {
        retiring.removeOne(old);
        old->deleteLater();
    });
    QTimer::singleShot(timing.stopGraceMs, old, [old] { old->kill(); });
}

void SearchEngineProcess::endAll()
{
    relaunchTimer.stop();
    retire();
    const QDeadlineTimer grace(timing.stopGraceMs);
    const QList<QProcess *> ending = retiring;
    retiring.clear();
    for (QProcess *process : ending) {
        process->disconnect(this);
        if (!process->waitForFinished(int(qMax<qint64>(1, grace.remainingTime())))) {
            process->kill();
            process->waitForFinished(killWaitMs);
        }
        delete process;
    }
}

void SearchEngineProcess::readOutput()
{
    while (engine && engine->canReadLine()) {
        const std::optional<EngineStatus> reported = EngineStatus::fromLine(engine->readLine());
        if (!reported)
            continue;
        if (reported->state == EngineStatus::Unavailable)
            reportedReason = reported->reason;
        if (reported->state == EngineStatus::Ready)
            lastWarning.clear(); // healthy again: the next failure is news
        setStatus(*reported);
    }
}

// The engine's diagnostics go on to our standard error, as they come.
void SearchEngineProcess::readDiagnostics()
{
    if (!engine)
        return;
    const QByteArray text = engine->readAllStandardError();
    forward(text);
    diagnostics += text;
    const int end = diagnostics.lastIndexOf('\n');
    if (end < 0) {
        diagnostics = diagnostics.right(maxLineBytes); // a line without end: keep its tail
        return;
    }
    const QByteArray lines = diagnostics.left(end).trimmed();
    diagnostics.remove(0, end + 1);
    if (!lines.isEmpty())
        lastDiagnostic = QString::fromUtf8(lines.mid(lines.lastIndexOf('\n') + 1)).trimmed();
}

void SearchEngineProcess::onFailedToStart()
{
    const QString reason = startFailureReason();
    engine->disconnect(this);
    engine->deleteLater();
    engine = nullptr;
    fail(reason, 0);
}

void SearchEngineProcess::onFinished(int exitCode, QProcess::ExitStatus exitStatus)
{
    readOutput();
    readDiagnostics();
    const qint64 ran = running.elapsed();
    const QString reason = exitReason(exitCode, exitStatus);
    engine->deleteLater();
    engine = nullptr;
    if (exitStatus == QProcess::NormalExit && exitCode == restartExitStatus) {
        qInfo() << "search engine restarts";
        relaunchTimer.start(timing.firstRetryMs);
        return;
    }
    fail(reason, ran);
}

void SearchEngineProcess::fail(const QString &reason, qint64 ranMs)
{
    const int delay = backoff.delayAfter(ranMs);
    if (reason != lastWarning) {
        qWarning().noquote() << "search engine " + program + " -jar " + config.programFolder +
                                    "/kesto.jar failed: " + reason + "; trying again in " +
                                    seconds(delay);
        lastWarning = reason;
    }
    setStatus(EngineStatus::unavailable(reason));
    relaunchTimer.start(delay);
}

QString SearchEngineProcess::exitReason(int exitCode, QProcess::ExitStatus exitStatus) const
{
    if (!reportedReason.isEmpty())
        return reportedReason;
    if (exitStatus == QProcess::CrashExit)
        return QString("the search engine was killed (signal %1)").arg(exitCode);
    QString reason = QString("the search engine stopped (exit status %1)").arg(exitCode);
    if (exitCode != 0 && !lastDiagnostic.isEmpty())
        reason += ": " + lastDiagnostic;
    return reason;
}

QString SearchEngineProcess::startFailureReason() const
{
    const bool onPath = !program.contains('/');
    if (onPath && QStandardPaths::findExecutable(program).isEmpty())
        return "Java not found: no " + program + " on the PATH";
    if (!onPath && !QFileInfo::exists(program))
        return "Java not found at " + program;
    return "cannot start " + program + ": " + engine->errorString();
}

void SearchEngineProcess::setStatus(const EngineStatus &status)
{
    if (status == current)
        return;
    current = status;
    emit sigStatusChanged(status.text(), status.state == EngineStatus::Unavailable);
}

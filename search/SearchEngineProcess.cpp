#include "search/SearchEngineProcess.h"

#include "app/Settings.h"

#include <QDebug>
#include <QProcess>
#include <QTextCodec>

namespace {

// Java decodes file names with the locale's encoding: under a non-UTF-8 locale it could
// not name documents whose names are not plain ASCII.
QProcessEnvironment engineEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (QTextCodec::codecForLocale()->mibEnum() != 106) // UTF-8
        environment.insert("LC_ALL", "C.UTF-8");
    return environment;
}

} // namespace

SearchEngineProcess *SearchEngineProcess::instance()
{
    static SearchEngineProcess *const single = new SearchEngineProcess;
    return single;
}

QString SearchEngineProcess::javaProgram(const QString &configuredJavaPath)
{
    const QString folder = configuredJavaPath.trimmed();
    if (folder.isEmpty())
        return QStringLiteral("java");
    return folder.endsWith('/') ? folder + "java" : folder + "/java";
}

QStringList SearchEngineProcess::arguments(const QString &folder)
{
    const QString language = searchLang.isEmpty() ? QStringLiteral("eng") : searchLang;
    return {"-jar", appDir + "/kesto.jar", folder, language, QString::number(searchPort)};
}

void SearchEngineProcess::start()
{
    const QString folder = searchFolder();
    if (started || folder.isEmpty())
        return;
    stop();
    process = new QProcess;
    const QString program = javaProgram(javaPath);
    const QStringList args = arguments(folder);
    qDebug() << "start server " << program;
    qDebug() << "start server " << (QStringList{program} + args).join(' ');
    // Program and arguments are passed apart, so folders with blanks stay one argument.
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setProcessEnvironment(engineEnvironment());
    process->start(program, args, QIODevice::ReadWrite);
    started = true;
}

void SearchEngineProcess::stop()
{
    qDebug() << "--- stop server process --";
    if (!process)
        return;
    process->kill();
    process->waitForFinished(3000);
    delete process;
    process = nullptr;
}

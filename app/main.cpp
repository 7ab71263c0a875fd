#include "app/ConfigFile.h"
#include "app/LogHandler.h"
#include "app/QuitOnSignal.h"
#include "app/SystemInfo.h"

#include <QGuiApplication>

int main(int argc, char *argv[])
{
    putenv(const_cast<char *>("QT_SSL_USE_TEMPORARY_KEYCHAIN=1"));
    qInstallMessageHandler(logMessageHandler);
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);
    QCoreApplication::setOrganizationName("Tollivar");
    QCoreApplication::setOrganizationDomain("tollivar.app");

    QGuiApplication app(argc, argv);
    const QString appDir = QCoreApplication::applicationDirPath();
    openLogFile(appDir);
    loadConfig(appDir);
    QuitOnSignal quitOnSignal;

    logSystemInformation();

    return app.exec();
}

/*
 * Parses the arguments with QCommandLineParser before any application object exists, so parse() is
 * used rather than process(), and builds a short-lived QCoreApplication only when help, version or
 * an error must be printed. The options are file-scope constants so that the objects registered
 * with the parser are the same ones later tested with isSet().
 */
#include "app/CommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

namespace {

// Qt's own help option would also offer Qt's options, which this program does not take.
const QCommandLineOption helpOption({"h", "help", "?"}, "Displays this help.");
const QCommandLineOption headlessOption(
    "headless", "Run without a window: serve phones, announce and search only. Needs no display.");
const QCommandLineOption
    discoveryOption("discovery",
                    "Start with discovery on, so that phones on the local networks find Tollivar.");
// Spelled autostart on the command line but stored as atLogin.
const QCommandLineOption
    atLoginOption("autostart",
                  "Start as at login: hidden in the system tray, or without a window when the "
                  "desktop has no tray.");

// parse() treats the first entry as the program name and skips it, so argv[0] is kept in the list.
QStringList argumentList(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

} // namespace

std::optional<int> readCommandLine(int &argc, char *argv[], LaunchOptions &options)
{
    QCoreApplication::setApplicationVersion(QStringLiteral(TOLLIVAR_VERSION));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Tollivar serves the pictures and documents of this computer to the Tollivar phone "
        "app on the local network.");
    // Makes -headless mean --headless; otherwise it would split into single letters, and its -h
    // would ask for help.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOption(helpOption);
    const QCommandLineOption version = parser.addVersionOption();
    parser.addOptions({headlessOption, discoveryOption, atLoginOption});

    const bool understood = parser.parse(argumentList(argc, argv));
    const bool answered = parser.isSet(helpOption) || parser.isSet(version);
    // For example, --discovery foo parses, but its positional argument sends it to the error below
    // as "Unexpected argument: foo".
    if (understood && !answered && parser.positionalArguments().isEmpty()) {
        options.headless = parser.isSet(headlessOption);
        options.discovery = parser.isSet(discoveryOption);
        options.atLogin = parser.isSet(atLoginOption);
        return std::nullopt;
    }

    // The usage names the program as it was called, which only an application object knows.
    QCoreApplication textOnly(argc, argv);
    // showVersion() and showHelp() print to standard output and end the process, so the error
    // lines run only when neither was asked.
    if (understood && parser.isSet(version))
        parser.showVersion();
    if (understood && parser.isSet(helpOption))
        parser.showHelp(0);
    // Here a successful parse means a positional argument was left over, so first() has an
    // element.
    const QString error = understood
                              ? "Unexpected argument: " + parser.positionalArguments().first()
                              : parser.errorText();
    std::fprintf(stderr, "%s\n\n%s", qUtf8Printable(error), qUtf8Printable(parser.helpText()));
    return 2;
}

/*
 * Builds the main window's panel objects around the settings and loads the QML screen with them as
 * initial properties. The constructor routes save failures from the account model and the share
 * saver, and the search engine's availability, into the problem list under fixed sources. load
 * registers the QML types once, hands the objects to the engine before loading, and only then
 * starts following the network.
 */
#include "ui/MainWindow.h"

#include "base/Settings.h"
#include "base/ShareSaver.h"

#include <QQmlApplicationEngine>
#include <QVariantMap>
#include <QtQml/qqml.h>

namespace {

// The source of the problem line about saving the configuration.
const QString configSource = QStringLiteral("config");

template <typename Type> void registerType(const char *name)
{
    // Screens may use these types for properties and in handlers but cannot create them; the text
    // is the error QML gives on an attempt.
    qmlRegisterUncreatableType<Type>("Tollivar", 1, 0, name,
                                     QStringLiteral("Made by the program, not by a screen"));
}

// The types of the screens' properties, "import Tollivar 1.0"; once per process.
void registerScreenTypes()
{
    // A function-local static runs its initializer only once, also under concurrent calls, so a
    // second load does not register the types again.
    static const bool registered = [] {
        registerType<ServerFacts>("ServerFacts");
        registerType<StartSwitches>("StartSwitches");
        registerType<ShareChoice>("ShareChoice");
        registerType<PhoneAccess>("PhoneAccess");
        registerType<AccountModel>("AccountModel");
        registerType<RefusedLoginModel>("RefusedLoginModel");
        registerType<ClientModel>("ClientModel");
        registerType<DesktopSearch>("DesktopSearch");
        registerType<SearchResultModel>("SearchResultModel");
        registerType<ProblemList>("ProblemList");
        return true;
    }();
    Q_UNUSED(registered)
}

} // namespace

const QUrl MainWindow::screen(QStringLiteral("qrc:/main.qml"));

MainWindow::MainWindow(Settings &settings, const ShareSaver &saver, AdvertisingThread &advertiser)
    : facts(settings.config()), switches(advertiser), share(settings.share()), access(settings)
{
    // Both savers report under the one source "config", sharing a single problem line.
    const auto reportSave = [this](const QString &problem) {
        problems.report(configSource, problem);
    };
    // With &problems as context the connection ends when the problem list is destroyed, and the
    // lambda runs in that object's thread.
    QObject::connect(access.accounts(), &AccountModel::sigSaved, &problems, reportSave);
    QObject::connect(&saver, &ShareSaver::sigSaved, &problems, reportSave);
    QObject::connect(&search, &DesktopSearch::statusChanged, &problems, [this] {
        // Only an unavailable engine yields a problem; progress and ready messages report an empty
        // text for "search".
        problems.report("search", search.unavailable() ? search.status() : QString());
    });
}

void MainWindow::load(QQmlApplicationEngine &engine, bool hidden)
{
    registerScreenTypes();
    // Each key is a property set on the screen's root object as it is created, so the screens
    // receive these objects before any binding reads them.
    QVariantMap properties{{"serverFacts", QVariant::fromValue(&facts)},
                           {"startSwitches", QVariant::fromValue(&switches)},
                           {"shareChoice", QVariant::fromValue(&share)},
                           {"phoneAccess", QVariant::fromValue(&access)},
                           {"phones", QVariant::fromValue(&phones)},
                           {"desktopSearch", QVariant::fromValue(&search)},
                           {"problems", QVariant::fromValue(&problems)}};
    if (hidden)
        properties.insert("visible", false);
    // Initial properties apply to the next load, so they must be set before it.
    engine.setInitialProperties(properties);
    engine.load(screen);
    // Address polling starts only once the screens exist to show the lines.
    facts.followNetwork();
}

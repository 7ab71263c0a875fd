/*
 * Backs the window's global object: it reads identity and ports from the settings, writes the
 * search folder and picture switch back and saves them, and toggles discovery through the
 * advertiser's paused flag while keeping an existing autostart entry in step. It also lists
 * connected phones and refused logins, spaces out searches, and keeps the search status. Failures
 * from saving, the accounts model and the search engine all go through reportProblem, which adds,
 * replaces or clears one line per source. The fingerprint and CA path are read once at
 * construction; the LAN addresses at construction and, after followNetwork, every five seconds.
 */
#include "ui/MyGlobalObject.h"

#include "base/Settings.h"
#include "client/CertificateFiles.h"
#include "ui/CertificateFingerprint.h"
#include "ui/LanAddresses.h"
#include "ui/SearchResultRows.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDesktopServices>
#include <QFileInfo>
#include <QSysInfo>

#include <algorithm>

namespace {
// Searches closer together than this are dropped: the search box reports the same
// text again when it loses focus right after Enter.
constexpr qint64 searchSpacingMs = 1000;
constexpr int addressRefreshMs = 5000;
// The source of the problem line about saving the configuration.
const QString configSource = QStringLiteral("config");

// Empty when the path is missing or names a folder, so the screen shows no CA file rather than a
// path that is not a file.
QString existingFile(const QString &path)
{
    return QFileInfo(path).isFile() ? path : QString();
}
} // namespace

MyGlobalObject::MyGlobalObject(Settings &settings, AdvertisingThread &advertiser, QObject *parent)
    : QObject(parent), settings(settings), advertiser(advertiser),
      autostart(QCoreApplication::applicationFilePath()), clock(&QDateTime::currentMSecsSinceEpoch),
      fingerprint(
          ::certificateFingerprint(CertificateFiles(settings.config().certFolder).certificate)),
      caFile(existingFile(CertificateFiles(settings.config().certFolder).ca)),
      addressSource(&interfaceAddresses), accounts(settings)
{
    // Read at once so lanAddresses has lines before the screens bind, even if followNetwork is
    // never called.
    refreshAddresses();
    // The setters below emit no signal of their own; the screens learn of folder and picture
    // changes from these forwarded settings signals.
    connect(&settings.share(), &ShareSettings::folderChanged, this,
            &MyGlobalObject::searchFolderChanged);
    connect(&settings.share(), &ShareSettings::modernPicturesChanged, this,
            &MyGlobalObject::modernPicturesChanged);
    connect(&accounts, &AccountModel::sigSaved, this,
            [this](const QString &problem) { reportProblem(configSource, problem); });
    connect(&addressTimer, &QTimer::timeout, this, &MyGlobalObject::refreshAddresses);
}

void MyGlobalObject::followNetwork()
{
    addressTimer.start(addressRefreshMs);
}

void MyGlobalObject::setAddressSource(AddressSource source)
{
    addressSource = std::move(source);
    refreshAddresses();
}

void MyGlobalObject::setStartAtLogin(bool on)
{
    if (on)
        autostart.write(isAdvertising());
    else
        autostart.remove();
    // Also when nothing changed, so that a switch the user turned follows what is on disk.
    emit startAtLoginChanged();
}

QString MyGlobalObject::searchFolder() const
{
    return settings.share().folder();
}

void MyGlobalObject::setSearchFolder(const QString &folder)
{
    qDebug().noquote() << "setSearchFolder " + folder;
    // An unchanged folder skips both the settings change and the save.
    if (folder == searchFolder())
        return;
    settings.share().setFolder(folder);
    saveSettings();
}

void MyGlobalObject::setModernPictures(bool on)
{
    qDebug().noquote() << "setModernPictures" << on;
    if (on == modernPictures())
        return;
    settings.share().setModernPictures(on);
    saveSettings();
}

bool MyGlobalObject::modernPictures() const
{
    return settings.share().modernPictures();
}

void MyGlobalObject::saveSettings()
{
    QString problem;
    // Whatever save leaves in problem becomes the "config" line; left empty, it clears an earlier
    // failure.
    settings.save(&problem);
    reportProblem(configSource, problem);
}

void MyGlobalObject::setCounter(int value)
{
    qDebug().noquote() << "setCounter " + QString::number(value);
    if (value == counter)
        return;
    counter = value;
    emit counterChanged();
}

QString MyGlobalObject::discoveryAddress() const
{
    return settings.config().discoveryAddress;
}

int MyGlobalObject::discoveryPort() const
{
    return settings.config().discoveryPort;
}

int MyGlobalObject::mediaPort() const
{
    return settings.config().mediaPort;
}

QString MyGlobalObject::serverName() const
{
    // The name shown is the operating system's product name, not a value from the settings.
    return QSysInfo::prettyProductName();
}

QString MyGlobalObject::serverID() const
{
    return settings.config().deviceId;
}

QStringList MyGlobalObject::problems() const
{
    QStringList texts;
    // Only the texts reach the screens; the sources stay internal.
    for (const auto &line : problemLines)
        texts << line.second;
    return texts;
}

void MyGlobalObject::doSomething(const QString &text)
{
    qDebug().noquote() << "MyGlobalObject doSomething called with" << text;
}

void MyGlobalObject::doBrowse(const QUrl &url)
{
    qDebug().noquote() << "doBrowse " + url.toString();
    const QString folder = url.toLocalFile();
    // toLocalFile gives an empty string for a URL that is not a local file, such as an http one.
    if (folder.isEmpty()) {
        qWarning().noquote() << "doBrowse: not a local folder " + url.toString();
        return;
    }
    setSearchFolder(folder);
}

void MyGlobalObject::startAdvertising()
{
    // exchange returns the old value, so only a real change from paused to running updates the
    // entry and emits; a second start does nothing.
    if (advertiser.paused.exchange(false))
        onAdvertisingChanged();
}

void MyGlobalObject::stopAdvertising()
{
    // Likewise only a change from running to paused counts.
    if (!advertiser.paused.exchange(true))
        onAdvertisingChanged();
}

void MyGlobalObject::onAdvertisingChanged()
{
    // Rewriting only an entry that exists keeps it in step with the switch without creating one
    // the user never asked for.
    if (autostart.exists())
        autostart.write(isAdvertising());
    emit advertisingChanged();
}

void MyGlobalObject::onClientConnected(const QString &name, const QString &address)
{
    clients.addClient({name, address});
}

void MyGlobalObject::onClientDisConnected(const QString &name, const QString &address)
{
    clients.removeClient({name, address});
}

void MyGlobalObject::onLoginRefused(const QString &name, const QString &address)
{
    // Refused logins are dated from the replaceable clock, so tests control their times.
    refusedLogins.add({name, address, QDateTime::fromMSecsSinceEpoch(clock())});
}

void MyGlobalObject::doSearch(const QString &text)
{
    if (text.isEmpty())
        return;
    const qint64 now = clock();
    // With clock values 5000 then 5400, the second search is dropped (400 < 1000); a search at
    // 6000 passes and becomes the new mark.
    if (now - lastSearchMs < searchSpacingMs)
        return;
    lastSearchMs = now;
    qDebug().noquote() << "doSearch " + text;
    emit sigSearch(text);
}

void MyGlobalObject::onSearchDone(const QByteArray &result)
{
    qDebug() << "search done ";
    searchResults.setResults(searchResultRows(result));
}

void MyGlobalObject::openFile(const QString &text)
{
    if (text.isEmpty())
        return;
    qDebug().noquote() << "request open " + text;
    QDesktopServices::openUrl(QUrl::fromLocalFile(text));
}

void MyGlobalObject::clearSearch()
{
    searchResults.clear();
}

void MyGlobalObject::setSearchStatus(const QString &text, bool unavailable)
{
    if (text == searchStatusText && unavailable == searchIsUnavailable)
        return;
    searchStatusText = text;
    searchIsUnavailable = unavailable;
    emit searchStatusChanged();
    // The "search" problem follows the status: an unavailable engine shows its text, and any
    // available status clears the line.
    reportProblem("search", unavailable ? text : QString());
}

void MyGlobalObject::reportProblem(const QString &source, const QString &text)
{
    // There is at most one entry per source, since a source is appended only when not yet listed.
    const auto line = std::find_if(problemLines.begin(), problemLines.end(),
                                   [&source](const auto &line) { return line.first == source; });
    const bool listed = line != problemLines.end();
    // An unlisted source counts as having empty text, so clearing an absent source or repeating
    // the same text changes nothing and emits no signal.
    if ((listed ? line->second : QString()) == text)
        return;
    if (!listed)
        problemLines.append({source, text});
    else if (text.isEmpty())
        problemLines.erase(line);
    else
        line->second = text;
    emit problemsChanged();
}

void MyGlobalObject::refreshAddresses()
{
    // Whole lists are compared, so the signal fires only when a line is added, removed or
    // reordered, not on every timer tick.
    const QStringList lines = connectLines(addressSource(), mediaPort());
    if (lines == addressLines)
        return;
    addressLines = lines;
    emit lanAddressesChanged();
}

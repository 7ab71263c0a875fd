#include "ui/ServerFacts.h"

#include "client/CertificateFiles.h"
#include "ui/CertificateFingerprint.h"
#include "ui/LanAddresses.h"

#include <QFileInfo>
#include <QSysInfo>

namespace {

constexpr int addressRefreshMs = 5000;

QString existingFile(const QString &path)
{
    return QFileInfo(path).isFile() ? path : QString();
}

} // namespace

ServerFacts::ServerFacts(const ServerConfig &config, QObject *parent)
    : QObject(parent), deviceId(config.deviceId), mediaPort(config.mediaPort),
      fingerprint(::certificateFingerprint(CertificateFiles(config.certFolder).certificate)),
      caFile(existingFile(CertificateFiles(config.certFolder).ca)),
      addressSource(&interfaceAddresses)
{
    refreshAddresses();
    connect(&addressTimer, &QTimer::timeout, this, &ServerFacts::refreshAddresses);
}

QString ServerFacts::serverName() const
{
    return QSysInfo::prettyProductName();
}

void ServerFacts::setMediaPort(int port)
{
    mediaPort = port;
    refreshAddresses();
}

void ServerFacts::followNetwork()
{
    addressTimer.start(addressRefreshMs);
}

void ServerFacts::setAddressSource(AddressSource source)
{
    addressSource = std::move(source);
    refreshAddresses();
}

void ServerFacts::refreshAddresses()
{
    const QStringList lines = connectLines(addressSource(), mediaPort);
    if (lines == addressLines)
        return;
    addressLines = lines;
    emit lanAddressesChanged();
}

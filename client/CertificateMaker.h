#pragma once

#include <QHostAddress>
#include <QList>
#include <QString>
#include <QStringList>

// Makes the TLS files of a certificate folder (CertificateFiles): a private certificate
// authority, and a server certificate it signs for this machine's names and addresses.
// Both keys are RSA 2048, the signatures SHA-256, and both certificates last ten years.
// The authority's key signs once and is forgotten, so nothing can ever be signed with it
// again; phones trust its certificate. The server key is readable by its owner only.
class CertificateMaker
{
public:
    // What the server certificate is good for.
    struct Names
    {
        QString hostName;
        QStringList dnsNames;
        QList<QHostAddress> addresses;
    };

    // This machine: its host name (also with ".local", as the local network resolves
    // it), localhost, and the loopback and current addresses of its interfaces.
    static Names thisMachine();

    // Makes the files when the folder holds neither the server key nor its certificate,
    // and logs where the certificate authority is. False when they could not be made,
    // with `problem` saying why.
    static bool makeIfMissing(const QString &folder, const Names &names, QString *problem);
    // Makes the files in `folder` (created owner-only when missing), replacing any there.
    static bool make(const QString &folder, const Names &names, QString *problem);
};

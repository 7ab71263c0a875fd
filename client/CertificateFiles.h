#pragma once

#include <QString>

// The TLS files of a certificate folder, all PEM: the certificate authority phones
// trust, the server's certificate it signed, and the server's unencrypted RSA key.
struct CertificateFiles
{
    explicit CertificateFiles(const QString &folder)
        : ca(folder + "/ca-cert.pem"), certificate(folder + "/server-cert.pem"),
          key(folder + "/server-key.pem")
    {
    }

    QString ca;
    QString certificate;
    QString key;
};

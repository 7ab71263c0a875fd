#include "client/TlsContext.h"

#include "client/CertificateFiles.h"

#include <QDebug>
#include <QFile>

#include <openssl/err.h>
#include <openssl/ssl.h>

namespace {

// TLS 1.2: ECDHE key exchange with AES-GCM or ChaCha20-Poly1305 only. Both versions
// prefer AES-128-GCM, the fastest where the processor has AES instructions (every
// current phone and desktop), and ChaCha20 for a phone that lists it first (one
// without them).
const char *const tls12Ciphers = "ECDHE-ECDSA-AES128-GCM-SHA256:ECDHE-RSA-AES128-GCM-SHA256:"
                                 "ECDHE-ECDSA-CHACHA20-POLY1305:ECDHE-RSA-CHACHA20-POLY1305:"
                                 "ECDHE-ECDSA-AES256-GCM-SHA384:ECDHE-RSA-AES256-GCM-SHA384";
const char *const tls13Suites =
    "TLS_AES_128_GCM_SHA256:TLS_CHACHA20_POLY1305_SHA256:TLS_AES_256_GCM_SHA384";

bool usePrivateKey(SSL_CTX *context, const QString &path)
{
    return SSL_CTX_use_PrivateKey_file(context, QFile::encodeName(path).constData(),
                                       SSL_FILETYPE_PEM) == 1;
}

bool useCertificate(SSL_CTX *context, const QString &path)
{
    return SSL_CTX_use_certificate_file(context, QFile::encodeName(path).constData(),
                                        SSL_FILETYPE_PEM) == 1 &&
           SSL_CTX_check_private_key(context) == 1;
}

void setProfile(SSL_CTX *context)
{
    SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
    SSL_CTX_set_cipher_list(context, tls12Ciphers);
    SSL_CTX_set_ciphersuites(context, tls13Suites);
    SSL_CTX_set_options(context, SSL_OP_NO_RENEGOTIATION | SSL_OP_CIPHER_SERVER_PREFERENCE |
                                     SSL_OP_PRIORITIZE_CHACHA);
    SSL_CTX_set_verify(context, SSL_VERIFY_NONE, nullptr);
    // Fewer reads for small requests: take whatever has arrived in one go.
    SSL_CTX_set_read_ahead(context, 1);
}

} // namespace

TlsContext::~TlsContext()
{
    SSL_CTX_free(context);
}

SSL_CTX *TlsContext::get()
{
    if (!context)
        context = load();
    return context;
}

SSL_CTX *TlsContext::load() const
{
    SSL_CTX *made = SSL_CTX_new(TLS_server_method());
    if (!made)
        return nullptr;
    setProfile(made);
    // Phones present no certificate, so the CA file plays no part in the handshake;
    // the server presents its own certificate alone.
    const CertificateFiles files(folder);
    const bool keyLoaded = usePrivateKey(made, files.key);
    if (keyLoaded && useCertificate(made, files.certificate))
        return made;
    // Never talk to a phone without encryption.
    qWarning() << "ClientConnection::run cannot load TLS"
               << (keyLoaded ? files.certificate : files.key) << "- connection refused";
    ERR_clear_error();
    SSL_CTX_free(made);
    return nullptr;
}

#include "client/TlsContext.h"

#include <QDebug>
#include <QFile>

#include <openssl/err.h>
#include <openssl/ssl.h>

namespace {

// ECDHE key exchange with AES-GCM or ChaCha20-Poly1305, for TLS 1.2; TLS 1.3 suites
// are all AEAD and keep the library's defaults.
const char *const tls12Ciphers = "ECDHE+AESGCM:ECDHE+CHACHA20";

bool usePrivateKey(SSL_CTX *context, const QString &path)
{
    return SSL_CTX_use_PrivateKey_file(context, QFile::encodeName(path).constData(),
                                       SSL_FILETYPE_PEM) == 1;
}

bool useCertificate(SSL_CTX *context, const QString &path)
{
    return SSL_CTX_use_certificate_chain_file(context, QFile::encodeName(path).constData()) == 1 &&
           SSL_CTX_check_private_key(context) == 1;
}

void setProfile(SSL_CTX *context)
{
    SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
    SSL_CTX_set_cipher_list(context, tls12Ciphers);
    SSL_CTX_set_options(context, SSL_OP_NO_RENEGOTIATION);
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
    // The CA completes the chain the server presents.
    SSL_CTX_load_verify_locations(made, QFile::encodeName(folder + "/ca-cert.pem").constData(),
                                  nullptr);
    const QString keyPath = folder + "/server-key.pem";
    const QString certPath = folder + "/server-cert.pem";
    const bool keyLoaded = usePrivateKey(made, keyPath);
    if (keyLoaded && useCertificate(made, certPath))
        return made;
    // Never talk to a phone without encryption.
    qWarning() << "ClientConnection::run cannot load TLS" << (keyLoaded ? certPath : keyPath)
               << "- connection refused";
    ERR_clear_error();
    SSL_CTX_free(made);
    return nullptr;
}

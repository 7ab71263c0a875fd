#pragma once

#include <QString>

typedef struct ssl_ctx_st SSL_CTX;

// The server side of TLS for phones: the key and certificate files of a folder and
// the protocol profile every connection shares. TLS 1.2 and 1.3 only; TLS 1.2 offers
// only ECDHE key exchange with AEAD ciphers. Phones present no certificate.
class TlsContext
{
public:
    explicit TlsContext(const QString &folder) : folder(folder) {}
    ~TlsContext();
    TlsContext(const TlsContext &) = delete;
    TlsContext &operator=(const TlsContext &) = delete;

    // Loads the files on first use and keeps them; after a failure it warns and tries
    // again on the next call. Null while the files cannot be loaded.
    SSL_CTX *get();

private:
    SSL_CTX *load() const;

    QString folder;
    SSL_CTX *context = nullptr;
};

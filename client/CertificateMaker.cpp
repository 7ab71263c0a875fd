/*
 * Generates a private certificate authority and a server certificate it signs with OpenSSL, and
 * writes the certificates and the server key as PEM files into a certificate folder. make()
 * creates the folder and generates two RSA keys. It then builds and self-signs the authority,
 * builds the server certificate with the machine's names as subject alternative names, and signs
 * it with the authority key. Only when all three PEM texts are non-empty does it write them. The
 * authority key lives only in a local Key inside make() and is freed when make() returns, never
 * written. makeIfMissing decides whether make runs, and thisMachine gathers the names it is given.
 */
#include "client/CertificateMaker.h"

#include "base/PrivateFolder.h"
#include "client/CertificateFiles.h"

#include <QDebug>
#include <QFile>
#include <QHostInfo>
#include <QNetworkInterface>
#include <QRegularExpression>
#include <QSaveFile>

#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>

namespace {

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using Certificate = std::unique_ptr<X509, decltype(&X509_free)>;

constexpr int keyBits = 2048;
// Passed to X509_time_adj_ex as a day offset from now for notAfter, about ten years; with the hour
// of backdating the certificate spans 3650 days and one hour.
constexpr long validDays = 3650;
// A phone whose clock runs a little behind still accepts a certificate made just now.
constexpr long backdateSeconds = 3600;
const QString organization = QStringLiteral("Tollivar");
const QString caCommonName = QStringLiteral("Tollivar Local CA");

// ownerOnly is for the private key; readable adds group and other read for the two certificate
// files.
const QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner;
const QFile::Permissions readable = ownerOnly | QFile::ReadGroup | QFile::ReadOther;

// An empty Certificate that still carries the right deleter, so every failure path returns the
// same type, and it tests false.
Certificate noCertificate()
{
    return Certificate(nullptr, &X509_free);
}

// The reason OpenSSL gives for its last failure.
QString openSslError()
{
    // The fallback text stays when the error queue is empty; ERR_error_string_n cuts the message
    // to the buffer, and clearing the queue afterwards keeps stale errors from a later report.
    char text[256] = "unknown error";
    if (const unsigned long code = ERR_get_error())
        ERR_error_string_n(code, text, sizeof text);
    ERR_clear_error();
    return QString::fromLatin1(text);
}

// False when allocation, the random draw or the conversion fails; the serial is written into the
// certificate's own serial number field.
bool setSerial(X509 *certificate)
{
    std::unique_ptr<BIGNUM, decltype(&BN_free)> serial(BN_new(), &BN_free);
    // 159 random bits: positive, and unique in practice for every certificate made.
    return serial && BN_rand(serial.get(), 159, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY) == 1 &&
           BN_to_ASN1_INTEGER(serial.get(), X509_get_serialNumber(certificate));
}

bool setSubject(X509 *certificate, const QString &commonName)
{
    X509_NAME *name = X509_get_subject_name(certificate);
    const QByteArray o = organization.toUtf8();
    // Cuts the common name to ub_common_name characters, the bound OpenSSL defines for that field,
    // before encoding it as UTF-8.
    const QByteArray cn = commonName.left(ub_common_name).toUtf8();
    // Length -1 makes OpenSSL read each value up to its terminating null, and location -1 appends
    // the entry, so O comes before CN.
    return X509_NAME_add_entry_by_txt(name, "O", MBSTRING_UTF8,
                                      reinterpret_cast<const unsigned char *>(o.constData()), -1,
                                      -1, 0) == 1 &&
           X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                                      reinterpret_cast<const unsigned char *>(cn.constData()), -1,
                                      -1, 0) == 1;
}

// The issuer is where "keyid:always" takes the authority key identifier from, and "hash" hashes
// the certificate's own public key, so X509_set_pubkey must already have run. X509_add_ext copies
// the extension, so it is freed here either way.
bool addExtension(X509 *certificate, X509 *issuer, int nid, const char *value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION *extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    const bool added = extension && X509_add_ext(certificate, extension, -1) == 1;
    X509_EXTENSION_free(extension);
    return added;
}

bool addAlternativeNames(X509 *certificate, const CertificateMaker::Names &names)
{
    std::unique_ptr<GENERAL_NAMES, decltype(&GENERAL_NAMES_free)> list(sk_GENERAL_NAME_new_null(),
                                                                       &GENERAL_NAMES_free);
    if (!list)
        return false;
    // push owns `value`: it frees it when no GENERAL_NAME can be made, hands it to the name, and
    // frees the name when the stack refuses it; a null value from a failed allocation or
    // conversion counts as failure. sk_GENERAL_NAME_push returns the new count, so above zero
    // means success.
    auto push = [&list](int type, ASN1_STRING *value) {
        GENERAL_NAME *name = value ? GENERAL_NAME_new() : nullptr;
        if (!name) {
            ASN1_STRING_free(value);
            return false;
        }
        GENERAL_NAME_set0_value(name, type, value);
        if (sk_GENERAL_NAME_push(list.get(), name) > 0)
            return true;
        GENERAL_NAME_free(name);
        return false;
    };
    for (const QString &dnsName : names.dnsNames) {
        // Latin-1 suffices for names that passed isDnsName, which accepts only ASCII.
        const QByteArray text = dnsName.toLatin1();
        ASN1_IA5STRING *value = ASN1_IA5STRING_new();
        if (value && ASN1_STRING_set(value, text.constData(), int(text.size())) != 1) {
            ASN1_STRING_free(value);
            value = nullptr;
        }
        if (!push(GEN_DNS, value))
            return false;
    }
    for (const QHostAddress &address : names.addresses) {
        // a2i_IPADDRESS turns the text form into 4 or 16 octets and gives null for text it cannot
        // parse, which push treats as failure.
        if (!push(GEN_IPADD, a2i_IPADDRESS(address.toString().toLatin1().constData())))
            return false;
    }
    // All DNS names and then all addresses go into one subjectAltName extension, which encodes a
    // copy of the list; the list itself is freed by its unique_ptr.
    return X509_add1_ext_i2d(certificate, NID_subject_alt_name, list.get(), 0,
                             X509V3_ADD_DEFAULT) == 1;
}

// A version 3 certificate for `key` named `commonName`, valid from now, without
// extensions or signature yet.
Certificate newCertificate(EVP_PKEY *key, const QString &commonName)
{
    Certificate certificate(X509_new(), &X509_free);
    // The steps run in order and the first one that fails returns an empty certificate: notBefore
    // becomes now minus 3600 s, notAfter now plus 3650 days, and the public key is set before any
    // extension needs it.
    if (!certificate || X509_set_version(certificate.get(), X509_VERSION_3) != 1 ||
        !setSerial(certificate.get()) ||
        !X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -backdateSeconds) ||
        !X509_time_adj_ex(X509_getm_notAfter(certificate.get()), int(validDays), 0, nullptr) ||
        X509_set_pubkey(certificate.get(), key) != 1 || !setSubject(certificate.get(), commonName))
        return noCertificate();
    return certificate;
}

Certificate makeAuthority(EVP_PKEY *key)
{
    Certificate ca = newCertificate(key, caCommonName);
    // Issuer name equal to its own subject and a signature with its own key make it self-signed;
    // pathlen:0 lets it sign server certificates but no further authorities.
    if (!ca || X509_set_issuer_name(ca.get(), X509_get_subject_name(ca.get())) != 1 ||
        !addExtension(ca.get(), ca.get(), NID_basic_constraints, "critical,CA:TRUE,pathlen:0") ||
        !addExtension(ca.get(), ca.get(), NID_key_usage, "critical,keyCertSign,cRLSign") ||
        !addExtension(ca.get(), ca.get(), NID_subject_key_identifier, "hash") ||
        !addExtension(ca.get(), ca.get(), NID_authority_key_identifier, "keyid:always") ||
        X509_sign(ca.get(), key, EVP_sha256()) <= 0)
        return noCertificate();
    return ca;
}

Certificate makeServer(EVP_PKEY *key, X509 *ca, EVP_PKEY *caKey,
                       const CertificateMaker::Names &names)
{
    // The subject is names.hostName, while the issuer name and authority key identifier come from
    // `ca`, and the signature uses caKey rather than the server key.
    Certificate server = newCertificate(key, names.hostName);
    if (!server || X509_set_issuer_name(server.get(), X509_get_subject_name(ca)) != 1 ||
        !addExtension(server.get(), ca, NID_basic_constraints, "critical,CA:FALSE") ||
        !addExtension(server.get(), ca, NID_key_usage,
                      "critical,digitalSignature,keyEncipherment") ||
        !addExtension(server.get(), ca, NID_ext_key_usage, "serverAuth") ||
        !addExtension(server.get(), ca, NID_subject_key_identifier, "hash") ||
        !addExtension(server.get(), ca, NID_authority_key_identifier, "keyid:always") ||
        !addAlternativeNames(server.get(), names) ||
        X509_sign(server.get(), caKey, EVP_sha256()) <= 0)
        return noCertificate();
    return server;
}

// What `write` puts into a memory buffer, empty when it fails.
template <typename Write> QByteArray pem(Write write)
{
    // The memory BIO owns the text; the QByteArray copies it before the BIO is freed. A writer
    // that does not return 1 yields an empty array.
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), &BIO_free);
    if (!bio || write(bio.get()) != 1)
        return QByteArray();
    char *data = nullptr;
    const long size = BIO_get_mem_data(bio.get(), &data);
    return QByteArray(data, int(size));
}

QByteArray certificatePem(X509 *certificate)
{
    return pem([certificate](BIO *bio) { return PEM_write_bio_X509(bio, certificate); });
}

// The key as "RSA PRIVATE KEY", without a pass phrase.
QByteArray keyPem(EVP_PKEY *key)
{
    // The traditional writer emits the PKCS#1 form, and the null cipher leaves it unencrypted.
    return pem([key](BIO *bio) {
        return PEM_write_bio_PrivateKey_traditional(bio, key, nullptr, nullptr, 0, nullptr,
                                                    nullptr);
    });
}

// Replaces the file at `path` with `bytes` in one step, with `permissions` from the start.
bool writeFile(const QString &path, const QByteArray &bytes, QFile::Permissions permissions,
               QString *problem)
{
    // QSaveFile writes to a temporary file and renames it onto `path` only on commit, so on any
    // failure the old file stays and the temporary is discarded.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.setPermissions(permissions) &&
        file.write(bytes) == bytes.size() && file.commit())
        return true;
    *problem = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
    return false;
}

// Host names as a certificate may carry them: letters, digits, hyphens and dots.
bool isDnsName(const QString &name)
{
    // Examples: "my-pc.lan" and "a" match; "-pc", "pc-" and "my_pc" do not. 253 is the longest
    // name DNS allows.
    static const QRegularExpression pattern(QStringLiteral("^[a-z0-9]([a-z0-9.-]*[a-z0-9])?$"));
    return name.size() <= 253 && pattern.match(name).hasMatch();
}

} // namespace

CertificateMaker::Names CertificateMaker::thisMachine()
{
    Names names;
    // Example: host "studio" gives dnsNames studio, studio.local, localhost; host "box.lan" gives
    // box.lan, localhost; a host name failing the pattern leaves hostName "localhost".
    const QString host = QHostInfo::localHostName().toLower();
    names.hostName = isDnsName(host) ? host : QStringLiteral("localhost");
    QStringList candidates{host};
    if (!host.contains('.'))
        candidates << host + ".local";
    candidates << QStringLiteral("localhost");
    for (const QString &name : candidates) {
        if (isDnsName(name) && !names.dnsNames.contains(name))
            names.dnsNames << name;
    }
    // The loopback addresses come first; the interface scan then adds each other address once, so
    // loopback is not repeated.
    names.addresses = {QHostAddress(QHostAddress::LocalHost),
                       QHostAddress(QHostAddress::LocalHostIPv6)};
    for (const QHostAddress &address : QNetworkInterface::allAddresses()) {
        // A link-local address is only good with its interface, which a name cannot carry.
        if (!address.isLinkLocal() && !names.addresses.contains(address))
            names.addresses << address;
    }
    return names;
}

bool CertificateMaker::makeIfMissing(const QString &folder, const Names &names, QString *problem)
{
    const CertificateFiles files(folder);
    // Files are made only when both the key and the server certificate are absent; with either
    // present nothing is made and true is returned.
    if (!QFile::exists(files.key) && !QFile::exists(files.certificate)) {
        if (!make(folder, names, problem))
            return false;
        qInfo().noquote() << "Made a certificate authority and a server certificate for"
                          << names.dnsNames.join(", ") << "in" << folder;
    }
    if (QFile::exists(files.ca))
        qInfo() << "Phones trust this server through the CA certificate" << files.ca;
    return true;
}

bool CertificateMaker::make(const QString &folder, const Names &names, QString *problem)
{
    if (!makePrivateFolder(folder)) {
        *problem = QStringLiteral("cannot make the folder %1").arg(folder);
        return false;
    }
    // Both keys are generated first; from there each step runs only when the one before gave a
    // result, so the single check below catches a failure anywhere.
    const Key caKey(EVP_RSA_gen(keyBits), &EVP_PKEY_free);
    const Key serverKey(EVP_RSA_gen(keyBits), &EVP_PKEY_free);
    const Certificate ca = caKey && serverKey ? makeAuthority(caKey.get()) : noCertificate();
    const Certificate server =
        ca ? makeServer(serverKey.get(), ca.get(), caKey.get(), names) : noCertificate();
    const QByteArray caPem = server ? certificatePem(ca.get()) : QByteArray();
    const QByteArray serverPem = server ? certificatePem(server.get()) : QByteArray();
    const QByteArray serverKeyPem = server ? keyPem(serverKey.get()) : QByteArray();
    if (caPem.isEmpty() || serverPem.isEmpty() || serverKeyPem.isEmpty()) {
        *problem = "cannot make the certificates: " + openSslError();
        return false;
    }
    const CertificateFiles files(folder);
    // Written in the order key, certificate, authority, each with its own permissions; && stops at
    // the first write that fails, with `problem` naming it.
    return writeFile(files.key, serverKeyPem, ownerOnly, problem) &&
           writeFile(files.certificate, serverPem, readable, problem) &&
           writeFile(files.ca, caPem, readable, problem);
}

/*
 * Opens a password-protected PKCS #12 file and pulls out the holder's name, CNPJ and expiry, and
 * builds such files for demo data. Both public functions first load OpenSSL's default and legacy
 * providers, once per process. readCertificateFile decodes the DER, checks the MAC, takes the key,
 * certificate and chain into unique_ptrs that use the Free deleter, refuses an expired
 * certificate, and reads the CNPJ either from a "holder:cnpj" common name or from the
 * subject-alternative-name field. makeCertificateFile writes exactly that "holder:cnpj" common
 * name, so its files are read back through the first branch.
 */
#include "server/certificatefile.h"

#include <QDateTime>

#include <openssl/asn1.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstring>
#include <memory>
#include <mutex>

namespace orvala::server {

namespace {

// The ICP-Brasil field of a company certificate that holds its CNPJ.
constexpr const char *kCnpjOid = "2.16.76.1.3.3";

// One deleter type with an overload per OpenSSL type, so each unique_ptr<T, Free> calls the
// matching free function; the chain overload also frees every certificate held in the stack.
struct Free
{
    void operator()(PKCS12 *p) const { PKCS12_free(p); }
    void operator()(EVP_PKEY *p) const { EVP_PKEY_free(p); }
    void operator()(X509 *p) const { X509_free(p); }
    void operator()(STACK_OF(X509) * p) const { sk_X509_pop_free(p, X509_free); }
    void operator()(GENERAL_NAMES *p) const { GENERAL_NAMES_free(p); }
};

// Files exported by older tools encrypt with RC2 or 3DES, which OpenSSL 3
// keeps in its legacy provider; loading a provider by hand stops the default
// one from loading by itself, so both are loaded.
// The providers stay loaded for the life of the process (held here, so
// they are never taken for a leak).
OSSL_PROVIDER *g_defaultProvider = nullptr;
OSSL_PROVIDER *g_legacyProvider = nullptr;

// call_once makes concurrent first calls load each provider exactly once; a load that fails leaves
// its pointer null and is not tried again.
void loadProviders()
{
    static std::once_flag once;
    std::call_once(once, [] {
        g_defaultProvider = OSSL_PROVIDER_load(nullptr, "default");
        g_legacyProvider = OSSL_PROVIDER_load(nullptr, "legacy");
    });
}

// OpenSSL converts any ASN.1 string type to UTF-8 into a buffer it allocates, which is freed after
// the copy into QString; a negative length means the conversion failed and gives an empty string.
QString utf8Of(const ASN1_STRING *text)
{
    unsigned char *out = nullptr;
    const int n = ASN1_STRING_to_UTF8(&out, text);
    if (n < 0)
        return {};
    QString result = QString::fromUtf8(reinterpret_cast<const char *>(out), n);
    OPENSSL_free(out);
    return result;
}

// Keeps only characters QChar::isDigit accepts, so "12.345.678/0001-90" becomes its 14 digits.
QString digitsOf(const QString &text)
{
    QString out;
    for (const QChar c : text) {
        if (c.isDigit())
            out.append(c);
    }
    return out;
}

// Takes the first CN entry of the subject (the search starts after index -1); empty when the
// subject has none.
QString commonName(X509 *cert)
{
    X509_NAME *subject = X509_get_subject_name(cert);
    const int index = X509_NAME_get_index_by_NID(subject, NID_commonName, -1);
    if (index < 0)
        return {};
    return utf8Of(X509_NAME_ENTRY_get_data(X509_NAME_get_entry(subject, index)));
}

// X509_get_ext_d2i returns a decoded copy of the subject-alternative-name extension, owned here;
// among its otherName entries with the CNPJ OID, the first whose text yields exactly 14 digits
// wins, and the rest are skipped.
QString cnpjField(X509 *cert)
{
    std::unique_ptr<GENERAL_NAMES, Free> names(
        static_cast<GENERAL_NAMES *>(X509_get_ext_d2i(cert, NID_subject_alt_name, nullptr, nullptr)));
    if (!names)
        return {};
    for (int i = 0; i < sk_GENERAL_NAME_num(names.get()); ++i) {
        const GENERAL_NAME *name = sk_GENERAL_NAME_value(names.get(), i);
        if (name->type != GEN_OTHERNAME)
            continue;
        const OTHERNAME *other = name->d.otherName;
        char oid[64] = {};
        // With the last argument 1, OBJ_obj2txt writes the dotted numeric form, so the OID is
        // matched as text.
        OBJ_obj2txt(oid, sizeof oid, other->type_id, 1);
        if (std::strcmp(oid, kCnpjOid) != 0 || !other->value)
            continue;
        // Only string-typed values are read; any other ASN.1 type falls to default and the scan
        // moves on.
        switch (other->value->type) {
        case V_ASN1_OCTET_STRING:
        case V_ASN1_PRINTABLESTRING:
        case V_ASN1_UTF8STRING:
        case V_ASN1_IA5STRING: {
            const QString digits = digitsOf(utf8Of(other->value->value.asn1_string));
            if (digits.size() == 14)
                return digits;
            break;
        }
        default:
            break;
        }
    }
    return {};
}

// Only the calendar date is kept; struct tm counts years from 1900 and months from 0, so tm_mon 0
// becomes month 1. A null or unreadable time gives an invalid QDate.
QDate dateOf(const ASN1_TIME *time)
{
    struct tm parts = {};
    if (!time || ASN1_TIME_to_tm(time, &parts) != 1)
        return {};
    return QDate(parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday);
}

} // namespace

std::variant<CertificateFile, QString> readCertificateFile(const QByteArray &der, const QString &password,
                                                           const QDate &today)
{
    loadProviders();
    // Clears errors left on this thread's OpenSSL queue so they do not mix with this call's; each
    // decode or password failure below clears it again.
    ERR_clear_error();
    const auto *begin = reinterpret_cast<const unsigned char *>(der.constData());
    const unsigned char *cursor = begin;
    std::unique_ptr<PKCS12, Free> file(d2i_PKCS12(nullptr, &cursor, static_cast<long>(der.size())));
    // d2i moves the cursor past what it decoded; requiring it to reach the end refuses bytes
    // trailing a valid structure.
    if (!file || cursor != begin + der.size()) {
        ERR_clear_error();
        return QStringLiteral("O arquivo não é um certificado PKCS#12 (.pfx/.p12) válido");
    }
    const QByteArray secret = password.toUtf8();
    // The MAC is checked first so a wrong password is reported as such; a file without a MAC skips
    // this and the password is first tested by PKCS12_parse.
    if (PKCS12_mac_present(file.get())
        && PKCS12_verify_mac(file.get(), secret.constData(), static_cast<int>(secret.size())) != 1) {
        ERR_clear_error();
        return QStringLiteral("Senha do certificado incorreta");
    }
    EVP_PKEY *rawKey = nullptr;
    X509 *rawCert = nullptr;
    STACK_OF(X509) *rawChain = nullptr;
    // The three raw results are taken into owners right after the call, so whatever PKCS12_parse
    // handed out is freed on every later return.
    const bool parsed = PKCS12_parse(file.get(), secret.constData(), &rawKey, &rawCert, &rawChain) == 1;
    std::unique_ptr<EVP_PKEY, Free> key(rawKey);
    std::unique_ptr<X509, Free> cert(rawCert);
    std::unique_ptr<STACK_OF(X509), Free> chain(rawChain);
    if (!parsed) {
        ERR_clear_error();
        // With a MAC present it has already verified, so the password is right and a parse failure
        // is reported as an unsupported cipher; without a MAC it is reported as a wrong password.
        return PKCS12_mac_present(file.get())
                   ? QStringLiteral("Não foi possível abrir o certificado: criptografia não suportada")
                   : QStringLiteral("Senha do certificado incorreta");
    }
    if (!key)
        return QStringLiteral("O arquivo não contém a chave privada do certificado");
    if (!cert)
        return QStringLiteral("O arquivo não contém um certificado");

    CertificateFile out;
    out.expires = dateOf(X509_get0_notAfter(cert.get()));
    if (!out.expires.isValid())
        return QStringLiteral("Validade do certificado ilegível");
    // Only expiry dates strictly before `today` are refused; a certificate that expires on `today`
    // still passes.
    if (out.expires < today)
        return QStringLiteral("Certificado vencido em %1").arg(out.expires.toString(QStringLiteral("dd/MM/yyyy")));
    const QString name = commonName(cert.get());
    // Splits at the last colon: "Loja X:12345678901234" gives holder "Loja X" and CNPJ
    // "12345678901234"; a name with no colon, or anything but 14 digits after it, is kept whole
    // and the CNPJ is looked for in the extension instead.
    const qsizetype colon = name.lastIndexOf(u':');
    const QString after = colon >= 0 ? name.mid(colon + 1).trimmed() : QString();
    if (colon >= 0 && after.size() == 14 && digitsOf(after) == after) {
        out.holder = name.left(colon).trimmed();
        out.cnpj = after;
    } else {
        out.holder = name.trimmed();
        out.cnpj = cnpjField(cert.get());
    }
    return out;
}

QByteArray makeCertificateFile(const QString &holder, const QString &cnpj, const QDate &from, const QDate &until,
                               const QString &password)
{
    loadProviders();
    // A fresh key on the P-256 curve is generated for each call.
    std::unique_ptr<EVP_PKEY, Free> key(EVP_EC_gen("P-256"));
    std::unique_ptr<X509, Free> cert(X509_new());
    if (!key || !cert)
        return {};
    const QByteArray commonName = (holder + u':' + cnpj).toUtf8();
    // The version field is zero-based, so 2 means X.509 v3.
    X509_set_version(cert.get(), 2);
    // The serial is the start day's Julian day number modulo 1000000, e.g. day 2460000 gives
    // serial 460000, so files starting the same day share a serial.
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), static_cast<long>(from.toJulianDay() % 1000000));
    // Validity runs from 00:00:00 UTC of `from` to 23:59:59 UTC of `until`, so `until` is the last
    // whole day, which is the date readCertificateFile reads back as the expiry.
    ASN1_TIME_set(X509_getm_notBefore(cert.get()), QDateTime(from, QTime(0, 0), Qt::UTC).toSecsSinceEpoch());
    ASN1_TIME_set(X509_getm_notAfter(cert.get()), QDateTime(until, QTime(23, 59, 59), Qt::UTC).toSecsSinceEpoch());
    X509_set_pubkey(cert.get(), key.get());
    X509_NAME *name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "C", MBSTRING_UTF8, reinterpret_cast<const unsigned char *>("BR"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_UTF8, reinterpret_cast<const unsigned char *>("ICP-Brasil"), -1, -1,
                               0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char *>(commonName.constData()), -1, -1, 0);
    // Issuer equals subject and the signature below uses the certificate's own key, making it
    // self-signed.
    X509_set_issuer_name(cert.get(), name);
    if (X509_sign(cert.get(), key.get(), EVP_sha256()) == 0)
        return {};
    const QByteArray secret = password.toUtf8();
    std::unique_ptr<PKCS12, Free> file(
        PKCS12_create(secret.constData(), "Certificado A1", key.get(), cert.get(), nullptr, 0, 0, 0, 0, 0));
    if (!file)
        return {};
    unsigned char *out = nullptr;
    // With `out` null, i2d allocates the buffer itself; it is freed once copied into the
    // QByteArray.
    const int size = i2d_PKCS12(file.get(), &out);
    if (size <= 0)
        return {};
    QByteArray bytes(reinterpret_cast<const char *>(out), size);
    OPENSSL_free(out);
    return bytes;
}

} // namespace orvala::server

#pragma once

// A1 certificates as the company sends them: a PKCS #12 file opened with its
// password by OpenSSL (with its legacy provider loaded, so that files
// exported by older tools with RC2 and 3DES open too), and what the server
// keeps of it: holder, CNPJ and expiry. The password is only used here and
// never kept.

#include <QByteArray>
#include <QDate>
#include <QString>

#include <variant>

namespace orvala::server {

struct CertificateFile
{
    QString holder; // the name in the subject
    QString cnpj;   // 14 digits, or empty when the certificate names none
    QDate expires;  // the last day it is valid
};

// Opens `der` with `password`: the certificate's facts, or why it cannot be
// used (not PKCS #12, wrong password, no private key, no certificate,
// expired before `today`), in Portuguese.
std::variant<CertificateFile, QString> readCertificateFile(const QByteArray &der, const QString &password,
                                                           const QDate &today);

// A self-signed certificate with its key in a PKCS #12 file protected by
// `password`, valid from `from` to `until`, whose subject's common name is
// "{holder}:{cnpj}" (the demo data; the tests make theirs with the openssl
// command). Empty on failure.
QByteArray makeCertificateFile(const QString &holder, const QString &cnpj, const QDate &from, const QDate &until,
                               const QString &password);

} // namespace orvala::server

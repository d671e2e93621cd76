#pragma once

// What a file drop zone accepts: the name endings, the chooser's filter,
// and how the content is checked once read, so that a file that is not what
// its name claims (an image that is not one, a certificate that is text) is
// refused with its reason. The checks are pure functions of the bytes.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace orvala {

struct FileKind
{
    enum class Check {
        None,
        Image,  // decodes as an image
        Pkcs12, // starts as a PKCS #12 (DER) file, and is not text
        Text,   // text, not a binary file
    };

    QString label;          // "Certificado A1", for the chooser's filter
    QStringList extensions; // without the point; empty: any name
    QStringList offered;    // what the chooser offers when any name is accepted
    bool caseSensitive = false;
    Check check = Check::None;
    QString wrongNameText; // a name with another ending

    // Whether `fileName` ends with one of the extensions.
    bool acceptsName(const QString &fileName) const;
    // "Certificado A1 (*.pfx *.p12)".
    QString chooserFilter() const;
    // Why `bytes` are not what the kind claims (empty: they are).
    QString contentError(const QByteArray &bytes) const;

    // JPG, PNG or WEBP photos.
    static FileKind image();
    // A1 certificates: .pfx or .p12, in exactly that case.
    static FileKind certificate();
    // Bank statements: OFX or CSV text, any ending.
    static FileKind statement();

    static bool looksLikeText(const QByteArray &bytes);
    static bool looksLikePkcs12(const QByteArray &bytes);
};

} // namespace orvala

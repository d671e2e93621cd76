/*
 * Decides whether a file fits a kind: by name on the GUI thread, and by content in the worker's
 * read. acceptsName() matches the extension list, and chooserFilter() builds the file dialog's
 * filter from it. contentError() runs the kind's check and returns an empty string for an accepted
 * file, or the message to show otherwise. image(), certificate() and statement() build the preset
 * kinds.
 */
#include "ui/shell/widgets/filekind.h"

#include <QBuffer>
#include <QImageReader>

namespace orvala {

bool FileKind::acceptsName(const QString &fileName) const
{
    // An empty extension list accepts any name; statement() sets no extensions and only offers its
    // own in the chooser.
    if (extensions.isEmpty())
        return true;
    const Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    for (const QString &ext : extensions) {
        // The dot is required, so "xpfx" doesn't match "pfx", and "a.PFX" matches only when the
        // match ignores case.
        if (fileName.endsWith(QLatin1Char('.') + ext, cs))
            return true;
    }
    return false;
}

QString FileKind::chooserFilter() const
{
    // For example, statement() gives "Extratos (*.ofx *.csv *.txt *.ofc)", and a kind with neither
    // list gives its label followed by "(*)".
    const QStringList &shown = extensions.isEmpty() ? offered : extensions;
    if (shown.isEmpty())
        return QStringLiteral("%1 (*)").arg(label);
    QStringList patterns;
    for (const QString &ext : shown)
        patterns.append(QStringLiteral("*.") + ext);
    return QStringLiteral("%1 (%2)").arg(label, patterns.join(u' '));
}

bool FileKind::looksLikeText(const QByteArray &bytes)
{
    // The first block decides: no NUL byte and almost only printable
    // characters, tabs and line breaks (UTF-8 letters count as text).
    const QByteArray head = bytes.left(4096);
    if (head.isEmpty())
        return false;
    qsizetype control = 0;
    for (char c : head) {
        const auto u = static_cast<unsigned char>(c);
        if (u == 0)
            return false;
        if (u < 0x20 && u != '\n' && u != '\r' && u != '\t' && u != '\f')
            ++control;
    }
    // For example, a 4096-byte head allows up to 40 control bytes; a 41st makes it binary.
    return control * 100 <= head.size(); // at most 1 % control bytes
}

bool FileKind::looksLikePkcs12(const QByteArray &bytes)
{
    // PFX ::= SEQUENCE { version INTEGER (3), authSafe, macData }: a
    // SEQUENCE tag with a long or indefinite length, then INTEGER 3.
    if (bytes.size() < 8 || static_cast<unsigned char>(bytes.at(0)) != 0x30)
        return false;
    const auto lengthByte = static_cast<unsigned char>(bytes.at(1));
    // Length bytes from 0x80 (indefinite) to 0x84 (four length bytes) pass, and a short-form
    // length is refused.
    if (lengthByte < 0x80 || lengthByte > 0x84)
        return false;
    // This skips the tag, the length byte and the long-form length bytes: with 0x82 the INTEGER
    // tag is at offset 4, its length 1 at offset 5, and the value 3 at offset 6.
    const qsizetype version = 2 + (lengthByte & 0x7f);
    return bytes.size() > version + 2 && bytes.at(version) == 0x02 && bytes.at(version + 1) == 0x01
           && bytes.at(version + 2) == 0x03;
}

QString FileKind::contentError(const QByteArray &bytes) const
{
    // An empty file is refused for every kind, even one with Check::None.
    if (bytes.isEmpty())
        return QStringLiteral("O arquivo está vazio.");
    switch (check) {
    case Check::None:
        return {};
    case Check::Image: {
        QBuffer buffer;
        buffer.setData(bytes);
        // canRead() looks for a known format in the header; read() then decodes the whole image,
        // which catches damaged files.
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        if (!reader.canRead())
            return QStringLiteral("O arquivo não é uma imagem (JPG, PNG ou WEBP).");
        if (reader.read().isNull())
            return QStringLiteral("A imagem está danificada e não pode ser aberta.");
        return {};
    }
    case Check::Pkcs12:
        // The text test runs first, so a text file gets its own message instead of the generic
        // one.
        if (looksLikeText(bytes))
            return QStringLiteral("O arquivo é texto, não um certificado .pfx/.p12. Exporte o certificado A1 "
                                  "no formato PKCS#12 (.pfx).");
        if (!looksLikePkcs12(bytes))
            return QStringLiteral("O arquivo não é um certificado PKCS#12 (.pfx/.p12) válido.");
        return {};
    case Check::Text:
        if (!looksLikeText(bytes))
            return QStringLiteral("O arquivo não é um extrato em texto (OFX ou CSV).");
        return {};
    }
    return {};
}

FileKind FileKind::image()
{
    FileKind kind;
    kind.label = QStringLiteral("Imagens");
    kind.extensions = {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"), QStringLiteral("webp")};
    kind.check = Check::Image;
    kind.wrongNameText = QStringLiteral("Formato inválido. Use uma imagem JPG, PNG ou WEBP");
    return kind;
}

FileKind FileKind::certificate()
{
    FileKind kind;
    kind.label = QStringLiteral("Certificado A1");
    kind.extensions = {QStringLiteral("pfx"), QStringLiteral("p12")};
    // Only lowercase .pfx and .p12 names are accepted.
    kind.caseSensitive = true;
    kind.check = Check::Pkcs12;
    kind.wrongNameText = QStringLiteral("Formato inválido. Use um arquivo .pfx ou .p12");
    return kind;
}

FileKind FileKind::statement()
{
    FileKind kind;
    kind.label = QStringLiteral("Extratos");
    kind.offered = {QStringLiteral("ofx"), QStringLiteral("csv"), QStringLiteral("txt"), QStringLiteral("ofc")};
    kind.check = Check::Text;
    return kind;
}

} // namespace orvala

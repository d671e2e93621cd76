/*
 * Writes JSON in the wire's compact form through one recursive writer, and reads any JSON value
 * through QJsonDocument. writeValue calls writeString and writeNumber, and the append functions
 * and toCompactJson expose that writer. Masking for the logs runs in stages: mayHoldSecretKey
 * cheaply rules out text with no secret name, maskSecrets walks the parsed value, and only a
 * changed value is serialized again. maskedLogText parses first and falls back to a regular
 * expression for text that is not JSON. The only shared data are the constant mask and a static
 * compiled expression.
 */
#include "core/session/wirecodec.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QRegularExpression>
#include <QUuid>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>
#include <vector>

namespace orvala::wire {

namespace {

const QString kMask = QStringLiteral("********");

// The text is converted to UTF-8 before escaping, so the bytes of multibyte characters (all 0x80
// and above, negative as char) reach the default branch and pass through raw. Only the quote, the
// backslash and bytes below 0x20 are escaped.
void writeString(QByteArray &out, QStringView text)
{
    out.append('"');
    const QByteArray utf8 = text.toUtf8();
    for (const char c : utf8) {
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
        case '"':
            out.append("\\\"");
            break;
        case '\\':
            out.append("\\\\");
            break;
        case '\b':
            out.append("\\b");
            break;
        case '\f':
            out.append("\\f");
            break;
        case '\n':
            out.append("\\n");
            break;
        case '\r':
            out.append("\\r");
            break;
        case '\t':
            out.append("\\t");
            break;
        default:
            if (u < 0x20) {
                static const char hex[] = "0123456789abcdef";
                out.append("\\u00");
                out.append(hex[u >> 4]);
                out.append(hex[u & 0xf]);
            } else {
                out.append(c);
            }
        }
    }
    out.append('"');
}

void writeNumber(QByteArray &out, double d)
{
    // NaN and the infinities have no JSON form, so they are written as null.
    if (!std::isfinite(d)) {
        out.append("null");
        return;
    }
    // Integral values inside the exactly representable range are written
    // without a fraction, as the server's own JSON writer does.
    if (d == std::trunc(d) && std::fabs(d) < 9007199254740992.0) {
        // The 2^53 bound keeps the cast to qint64 exact: 3.0 is written as 3, and -0.0 is written
        // as 0.
        out.append(QByteArray::number(static_cast<qint64>(d)));
        return;
    }
    // Remaining values use the shortest text that reads back to the same double, so 0.1 stays 0.1.
    // Integral values at or above 2^53 also land here, so 1e300 is written as 1e+300.
    out.append(QByteArray::number(d, 'g', QLocale::FloatingPointShortest));
}

void writeValue(QByteArray &out, const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null:
    // An undefined value is written as null too, so it never produces an empty slot.
    case QJsonValue::Undefined:
        out.append("null");
        break;
    case QJsonValue::Bool:
        out.append(value.toBool() ? "true" : "false");
        break;
    case QJsonValue::Double:
        writeNumber(out, value.toDouble());
        break;
    case QJsonValue::String:
        writeString(out, value.toString());
        break;
    case QJsonValue::Array: {
        out.append('[');
        bool first = true;
        for (const QJsonValue &item : value.toArray()) {
            if (!first)
                out.append(',');
            first = false;
            writeValue(out, item);
        }
        out.append(']');
        break;
    }
    case QJsonValue::Object: {
        const QJsonObject object = value.toObject();
        // QJsonObject orders its keys by UTF-16 code units, which differs
        // from UTF-8 byte order for characters beyond U+FFFF: sort here.
        std::vector<std::pair<QByteArray, QJsonObject::const_iterator>> keys;
        keys.reserve(static_cast<std::size_t>(object.size()));
        for (auto it = object.constBegin(); it != object.constEnd(); ++it)
            keys.emplace_back(it.key().toUtf8(), it);
        // Each UTF-8 key carries its iterator, so the value is read without a second lookup.
        // Object keys are unique, so the sort has no ties.
        std::sort(keys.begin(), keys.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        out.append('{');
        bool first = true;
        for (const auto &[key, it] : keys) {
            if (!first)
                out.append(',');
            first = false;
            // The key is written from the iterator's QString rather than from the UTF-8 copy, so
            // it gets the same escaping as any string value.
            writeString(out, it.key());
            out.append(':');
            writeValue(out, it.value());
        }
        out.append('}');
        break;
    }
    }
}

} // namespace

void appendString(QByteArray &out, QStringView text)
{
    writeString(out, text);
}

void appendNumber(QByteArray &out, double d)
{
    writeNumber(out, d);
}

void appendValue(QByteArray &out, const QJsonValue &value)
{
    writeValue(out, value);
}

QByteArray toCompactJson(const QJsonValue &value)
{
    QByteArray out;
    writeValue(out, value);
    return out;
}

bool parseJson(const QByteArray &text, QJsonValue &out, QString *error)
{
    // QJsonDocument reads objects and arrays only; a bare value is read as
    // the single element of an array.
    const char *p = text.constData();
    const char *end = p + text.size();
    // Only the four JSON whitespace bytes are skipped, and only to choose a path; the first
    // significant byte decides it.
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r'))
        ++p;
    const bool container = p < end && (*p == '{' || *p == '[');
    QJsonParseError parseError;
    if (container) {
        const QJsonDocument doc = QJsonDocument::fromJson(text, &parseError);
        if (parseError.error == QJsonParseError::NoError) {
            out = doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array());
            return true;
        }
    } else {
        // Bracketing the text lets the container reader take a bare value. Blank text gives an
        // empty array and "1,2" gives two elements; both fail the size check.
        const QJsonDocument doc = QJsonDocument::fromJson('[' + text + ']', &parseError);
        if (parseError.error == QJsonParseError::NoError && doc.array().size() == 1) {
            out = doc.array().at(0);
            return true;
        }
        // Text that parsed but not to exactly one value is reported as an illegal value at offset
        // 0.
        if (parseError.error == QJsonParseError::NoError) {
            parseError.error = QJsonParseError::IllegalValue;
            parseError.offset = 0;
        } else if (parseError.offset > 0) {
            --parseError.offset; // position in the caller's text, not ours
        }
    }
    // The error text is optional; a caller that passes null gets only the false.
    if (error) {
        *error = QStringLiteral("%1 at offset %2").arg(parseError.errorString()).arg(parseError.offset);
    }
    return false;
}

bool mayHoldSecretKey(QByteArrayView text)
{
    // A key can only be a secret one if its name appears in the text, or if
    // the text spells some name with escapes. One pass over the bytes (answers
    // run to megabytes): only a byte that starts a name is looked at further.
    const char *p = text.data();
    const char *const end = p + text.size();
    // The remaining length is checked before memcmp, so a name near the end is never compared past
    // it.
    const auto at = [&p, end](std::string_view name) {
        return std::size_t(end - p) >= name.size() && std::memcmp(p, name.data(), name.size()) == 0;
    };
    for (; p < end; ++p) {
        switch (*p) {
        case 'p':
            if (at("password") || at("passuser"))
                return true;
            break;
        case 's':
            if (at("senha"))
                return true;
            break;
        case 'c':
            if (at("cert_base64"))
                return true;
            break;
        case 't':
            if (at("token"))
                return true;
            break;
        case '\\':
            if (at("\\u"))
                return true;
            break;
        default:
            break;
        }
    }
    return false;
}

bool isSecretKey(QStringView key)
{
    // The comparison is exact and case-sensitive, so "Password" does not count as a secret key.
    return key == u"password" || key == u"senha" || key == u"passuser" || key == u"cert_base64" || key == u"token";
}

// Edits happen on local copies of the object or array, and the copy replaces result only when
// something was masked. A secret key's value is masked whatever its type, and it is not descended
// into. A scalar at the top comes back unchanged, with changed set to false.
QJsonValue maskSecrets(const QJsonValue &value, bool *changed)
{
    bool any = false;
    QJsonValue result = value;
    if (value.isObject()) {
        QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (isSecretKey(it.key())) {
                it.value() = kMask;
                any = true;
            } else if (it.value().isObject() || it.value().isArray()) {
                bool inner = false;
                QJsonValue masked = maskSecrets(it.value(), &inner);
                if (inner) {
                    it.value() = masked;
                    any = true;
                }
            }
        }
        if (any)
            result = object;
    } else if (value.isArray()) {
        QJsonArray array = value.toArray();
        for (qsizetype i = 0; i < array.size(); ++i) {
            const QJsonValue item = array.at(i);
            // Scalars inside an array have no key of their own, so only nested containers are
            // walked.
            if (item.isObject() || item.isArray()) {
                bool inner = false;
                QJsonValue masked = maskSecrets(item, &inner);
                if (inner) {
                    array.replace(i, masked);
                    any = true;
                }
            }
        }
        if (any)
            result = array;
    }
    if (changed)
        *changed = any;
    return result;
}

QByteArray maskedLogBytes(const QByteArray &text, const QJsonValue &parsed)
{
    // When nothing was masked, the original bytes are returned rather than a new serialization, so
    // the log matches the wire byte for byte.
    if (!mayHoldSecretKey(text))
        return text;
    bool changed = false;
    const QJsonValue masked = maskSecrets(parsed, &changed);
    return changed ? toCompactJson(masked) : text;
}

QString maskedLogText(const QByteArray &text)
{
    QJsonValue value;
    if (parseJson(text, value))
        return QString::fromUtf8(maskedLogBytes(text, value));
    // For text that does not parse, group 1 keeps the quoted key, the colon and the blanks. The
    // value's pattern allows escaped characters, so an embedded \" does not end it early:
    // {"token":"a\"b", becomes {"token":"********",. Only string values are blanked.
    static const QRegularExpression quotedSecret(
        QStringLiteral(R"re(("(?:password|senha|passuser|cert_base64|token)"\s*:\s*)"(?:[^"\\]|\\.)*")re"));
    QString plain = QString::fromUtf8(text);
    plain.replace(quotedSecret, QStringLiteral("\\1\"********\""));
    return plain;
}

QString newRequestId()
{
    // Id128 gives 32 hex digits with no braces or hyphens; only the first 16 are kept.
    return QUuid::createUuid().toString(QUuid::Id128).left(16);
}

} // namespace orvala::wire

#pragma once

// The wire's JSON form: compact, keys in ascending UTF-8 byte order at every
// depth, UTF-8 text. Also the masking of secrets before any text is logged,
// shared by the native log and the client log.

#include <QByteArray>
#include <QJsonValue>
#include <QString>

namespace orvala::wire {

// Compact JSON with object keys in UTF-8 byte order at every depth.
QByteArray toCompactJson(const QJsonValue &value);

// The pieces of toCompactJson, for writers that build the wire form
// directly: a JSON string, a number (integral values without a fraction),
// and any value.
void appendString(QByteArray &out, QStringView text);
void appendNumber(QByteArray &out, double d);
void appendValue(QByteArray &out, const QJsonValue &value);

// Parses any JSON value (object, array, or a bare number, text, true, false,
// null). On failure `error` holds the parser's description.
bool parseJson(const QByteArray &text, QJsonValue &out, QString *error = nullptr);

// Keys whose values never reach a log: password, senha, passuser,
// cert_base64, token.
bool isSecretKey(QStringView key);

// False when `text` (JSON) certainly holds no secret key: a quick test that
// spares walking large answers.
bool mayHoldSecretKey(QByteArrayView text);

// A copy of `value` with the value of every secret key, at any depth,
// replaced by eight asterisks. `changed` tells whether anything was masked.
QJsonValue maskSecrets(const QJsonValue &value, bool *changed = nullptr);

// The text to log for a JSON text: unchanged when it holds no secret; else
// its masked compact form. Text that is not JSON still has quoted secret
// values blanked, so that a malformed line never leaks one.
QString maskedLogText(const QByteArray &text);
// The same for a text already parsed into `parsed`, in UTF-8.
QByteArray maskedLogBytes(const QByteArray &text, const QJsonValue &parsed);

// 16 lowercase hexadecimal digits: the start of a new version-4 UUID.
QString newRequestId();

} // namespace orvala::wire

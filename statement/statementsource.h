#pragma once

// The text that the statement readers work on: either UTF-16 (a decoded
// QString) or bytes in UTF-8 or Windows-1252. Both byte forms keep every
// ASCII character as one byte of the same value, and no other byte equals an
// ASCII one, so tags, digits, separators and line feeds are found directly on
// the bytes, and only the values a reader keeps are decoded. The readers are
// written once, over either kind of unit.

#include "statement/statementdecoder.h"

#include <QChar>
#include <QString>
#include <QStringView>

#include <cstring>

namespace orvala::statement {

template <typename Unit>
class StatementSource;

template <>
class StatementSource<char16_t>
{
public:
    explicit StatementSource(QStringView text) : m_text(text) {}

    qsizetype size() const { return m_text.size(); }
    char16_t at(qsizetype i) const { return m_text.utf16()[i]; }
    const char16_t *data() const { return m_text.utf16(); }
    qsizetype indexOf(char16_t c, qsizetype from) const { return m_text.indexOf(QChar(c), from); }
    // The first `c` in [from, to), or -1.
    qsizetype indexOf(char16_t c, qsizetype from, qsizetype to) const
    {
        return m_text.first(to).indexOf(QChar(c), from);
    }

    // The text of [from, to); may point into `scratch` or into the text itself.
    QStringView text(qsizetype from, qsizetype to, QString &) const { return m_text.sliced(from, to - from); }

    // The code point at `pos` and the number of units it takes.
    char32_t codePointAt(qsizetype pos, int &length) const
    {
        const char16_t c = at(pos);
        if (QChar::isHighSurrogate(c) && pos + 1 < size() && QChar::isLowSurrogate(at(pos + 1))) {
            length = 2;
            return QChar::surrogateToUcs4(c, at(pos + 1));
        }
        length = 1;
        return c;
    }

private:
    QStringView m_text;
};

template <>
class StatementSource<char>
{
public:
    StatementSource(QByteArrayView bytes, ByteCharset charset) : m_bytes(bytes), m_charset(charset) {}

    qsizetype size() const { return m_bytes.size(); }
    char at(qsizetype i) const { return m_bytes.data()[i]; }
    const char *data() const { return m_bytes.data(); }
    qsizetype indexOf(char c, qsizetype from) const
    {
        if (from >= size())
            return -1;
        return indexOf(c, from, size());
    }
    qsizetype indexOf(char c, qsizetype from, qsizetype to) const
    {
        if (from >= to)
            return -1;
        const void *hit = std::memchr(data() + from, c, std::size_t(to - from));
        return hit ? static_cast<const char *>(hit) - data() : -1;
    }

    QStringView text(qsizetype from, qsizetype to, QString &scratch) const
    {
        decodeInto(scratch, m_bytes.sliced(from, to - from), m_charset);
        return scratch;
    }

    // The code point at `pos` (the bytes are valid UTF-8, or Windows-1252)
    // and the number of bytes it takes.
    char32_t codePointAt(qsizetype pos, int &length) const
    {
        const auto *p = reinterpret_cast<const unsigned char *>(data()) + pos;
        if (m_charset == ByteCharset::Windows1252 || p[0] < 0x80) {
            length = 1;
            return windows1252ToUnicode(p[0]);
        }
        length = p[0] >= 0xF0 ? 4 : p[0] >= 0xE0 ? 3 : 2;
        if (pos + length > size()) { // cannot happen in valid UTF-8
            length = 1;
            return QChar::ReplacementCharacter;
        }
        char32_t cp = p[0] & (0x7F >> length);
        for (int i = 1; i < length; ++i)
            cp = (cp << 6) | (p[i] & 0x3F);
        return cp;
    }

private:
    QByteArrayView m_bytes;
    ByteCharset m_charset;
};

// Is [from, to) nothing but whitespace?
template <typename Unit>
bool isBlank(const StatementSource<Unit> &src, qsizetype from, qsizetype to)
{
    for (qsizetype i = from; i < to;) {
        int length = 1;
        if (!QChar::isSpace(src.codePointAt(i, length)))
            return false;
        i += length;
    }
    return true;
}

// The first position at or after `from` that is not whitespace.
template <typename Unit>
qsizetype skipSpace(const StatementSource<Unit> &src, qsizetype from)
{
    while (from < src.size()) {
        int length = 1;
        if (!QChar::isSpace(src.codePointAt(from, length)))
            break;
        from += length;
    }
    return from;
}

// Does the source hold `upper` (upper-case ASCII) at `pos`, in any letter case?
template <typename Unit>
bool matchesNoCaseAt(const StatementSource<Unit> &src, qsizetype pos, QLatin1StringView upper)
{
    if (pos < 0 || src.size() - pos < upper.size())
        return false;
    const Unit *t = src.data() + pos;
    for (qsizetype i = 0; i < upper.size(); ++i) {
        const Unit c = t[i];
        const Unit u = (c >= 'a' && c <= 'z') ? Unit(c - 32) : c;
        if (u != Unit(upper[i].toLatin1()))
            return false;
    }
    return true;
}

// Does the source hold `exact` (ASCII) at `pos`?
template <typename Unit>
bool matchesAt(const StatementSource<Unit> &src, qsizetype pos, QLatin1StringView exact)
{
    if (pos < 0 || src.size() - pos < exact.size())
        return false;
    for (qsizetype i = 0; i < exact.size(); ++i) {
        if (src.at(pos + i) != Unit(exact[i].toLatin1()))
            return false;
    }
    return true;
}

// The first position of `upperTag` (starting with '<') in any letter case, or -1.
template <typename Unit>
qsizetype indexOfNoCase(const StatementSource<Unit> &src, QLatin1StringView upperTag, qsizetype from = 0)
{
    const Unit first = Unit(upperTag[0].toLatin1());
    for (qsizetype at = src.indexOf(first, from); at >= 0; at = src.indexOf(first, at + 1)) {
        if (matchesNoCaseAt(src, at, upperTag))
            return at;
    }
    return -1;
}

} // namespace orvala::statement

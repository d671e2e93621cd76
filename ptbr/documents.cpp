/*
 * Normalizes, formats and validates Brazilian CPF and CNPJ numbers. Each public function first
 * reduces its input with documentKey, which drops points, slashes, hyphens and blanks and
 * upper-cases letters. Any other character makes the key empty. Shape tests then tell a CPF
 * (eleven digits) from a CNPJ (twelve digits or capital letters, then two digits), and checkDigit
 * computes the mod-11 digits that validation compares. The formatters return the input unchanged
 * when its key has neither shape.
 */
#include "ptbr/documents.h"

namespace orvala::ptbr {

namespace {

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isUpperLetter(QChar c)
{
    return c >= u'A' && c <= u'Z';
}

bool isPunctuation(QChar c)
{
    // isSpace accepts any Unicode blank, not only the ASCII space.
    return c == u'.' || c == u'/' || c == u'-' || c.isSpace();
}

bool allDigits(QStringView text)
{
    for (const QChar c : text) {
        if (!isDigit(c))
            return false;
    }
    return true;
}

bool oneRepeatedCharacter(QStringView text)
{
    // Keys such as 11111111111 are rejected before their check digits are computed; an empty key
    // gives false.
    return !text.isEmpty() && text.count(text.front()) == text.size();
}

// Mod 11 over character codes minus 48, weights 2..`maxWeight` from the
// right, repeating (CNPJ: 9; CPF: never reached, its weights run up to 11).
int checkDigit(QStringView characters, int maxWeight)
{
    int sum = 0;
    int weight = 2;
    for (qsizetype i = characters.size() - 1; i >= 0; --i) {
        // Code minus 48 is the digit's value for '0' to '9' and 17 to 42 for 'A' to 'Z', so the
        // letters in a CNPJ base count by their code.
        sum += (characters[i].unicode() - 48) * weight;
        weight = weight == maxWeight ? 2 : weight + 1;
    }
    const int rest = sum % 11;
    // Remainders 0 and 1 both give 0. A sum of 100 leaves 1 and gives 0; a sum of 105 leaves 6 and
    // gives 5.
    return rest < 2 ? 0 : 11 - rest;
}

bool isCpfShaped(QStringView key)
{
    return key.size() == 11 && allDigits(key);
}

bool isCnpjShaped(QStringView key)
{
    if (key.size() != 14 || !allDigits(key.sliced(12)))
        return false;
    for (const QChar c : key.first(12)) {
        if (!isDigit(c) && !isUpperLetter(c))
            return false;
    }
    return true;
}

} // namespace

QString documentKey(QStringView text)
{
    QString key;
    key.reserve(text.size());
    for (const QChar c : text) {
        if (isPunctuation(c))
            continue;
        // Any other character empties the whole result rather than giving a partial key, so
        // full-width digits and accented letters never form a key.
        if (c.unicode() > 0x7f || !c.isLetterOrNumber())
            return {};
        key.append(c.toUpper());
    }
    return key;
}

QString formatCpf(const QString &text)
{
    const QString d = documentKey(text);
    if (!isCpfShaped(d))
        return text;
    // 12345678909 becomes 123.456.789-09.
    return d.left(3) + u'.' + d.mid(3, 3) + u'.' + d.mid(6, 3) + u'-' + d.mid(9, 2);
}

QString formatCnpj(const QString &text)
{
    const QString d = documentKey(text);
    if (!isCnpjShaped(d))
        return text;
    // 11222333000181 becomes 11.222.333/0001-81.
    return d.left(2) + u'.' + d.mid(2, 3) + u'.' + d.mid(5, 3) + u'/' + d.mid(8, 4) + u'-' + d.mid(12, 2);
}

QString formatDocument(const QString &text)
{
    const QString d = documentKey(text);
    if (isCpfShaped(d))
        return formatCpf(text);
    if (isCnpjShaped(d))
        return formatCnpj(text);
    return text;
}

bool isValidCpf(QStringView text)
{
    const QString d = documentKey(text);
    if (!isCpfShaped(d) || oneRepeatedCharacter(d))
        return false;
    // Weights 10..2 and 11..2: the rule "2 upwards from the right" with no wrap.
    const QStringView digits(d);
    return checkDigit(digits.first(9), 11) == d[9].digitValue()
           && checkDigit(digits.first(10), 11) == d[10].digitValue();
}

QString cnpjCheckDigits(QStringView base12)
{
    if (base12.size() != 12)
        return {};
    for (const QChar c : base12) {
        if (!isDigit(c) && !isUpperLetter(c))
            return {};
    }
    const int first = checkDigit(base12, 9);
    // The second digit is computed over the base followed by the first digit, with the same wrap
    // at weight 9. Both results are 0 to 9, so adding them to '0' gives digit characters.
    const QString thirteen = base12.toString() + QChar(u'0' + first);
    const int second = checkDigit(thirteen, 9);
    return QString(QChar(u'0' + first)) + QChar(u'0' + second);
}

bool isValidCnpj(QStringView text)
{
    const QString d = documentKey(text);
    if (!isCnpjShaped(d) || oneRepeatedCharacter(d))
        return false;
    return cnpjCheckDigits(QStringView(d).first(12)) == QStringView(d).sliced(12);
}

std::optional<QString> documentSearchKey(QStringView typed)
{
    const QStringView text = typed.trimmed();
    // Blanks at the ends were trimmed away, so any blank left sits between words.
    for (const QChar c : text) {
        if (c.isSpace())
            return std::nullopt; // words: a name, not a document
    }
    const QString key = documentKey(text);
    // At least one digit is needed, so "ANA" is searched as a name. A partial key is returned as
    // is: "123.45" gives "12345".
    bool digit = false;
    for (const QChar c : key)
        digit = digit || isDigit(c);
    if (!digit)
        return std::nullopt;
    return key;
}

} // namespace orvala::ptbr

/*
 * Tests for the wire codec, checked byte for byte: compact JSON written with keys sorted by their
 * UTF-8 bytes at every depth and only the required escapes, strict parsing of single bare values,
 * masking of the five secret keys in values and in raw log lines, the fast substring check that
 * decides whether masking is needed, and the form of request ids. Most inputs come from the parse
 * helper, so a bad fixture shows up as a failure that names its text.
 */
#include "core/session/wirecodec.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace orvala;

namespace {

// A parse failure is recorded but does not stop the test; the caller then gets an undefined
// QJsonValue, so the next comparison fails too.
QJsonValue parse(const char *text)
{
    QJsonValue v;
    EXPECT_TRUE(wire::parseJson(QByteArray(text), v)) << text;
    return v;
}

} // namespace

TEST(WireCodec, WritesCompactJsonWithKeysInByteOrderAtEveryDepth)
{
    // The expected order follows byte values: "B" (0x42) comes before "y", and "_" (0x5F) comes
    // before "a". The integer 1 is written without a decimal point, and -1.5 stays as is.
    const QJsonValue v = parse(R"({"z":1,"a":{"y":[{"b":2,"a":"x"}],"B":true},"_":null,"m":-1.5})");
    EXPECT_EQ(wire::toCompactJson(v), QByteArray(R"({"_":null,"a":{"B":true,"y":[{"a":"x","b":2}]},"m":-1.5,"z":1})"));
}

TEST(WireCodec, SortsKeysBeyondTheBasicPlaneByUtf8Bytes)
{
    // U+FF5E sorts after U+1F600 in UTF-16 code units but before it in UTF-8.
    QJsonObject o;
    o.insert(QString::fromUtf8("\xf0\x9f\x98\x80"), 1); // U+1F600
    o.insert(QString::fromUtf8("\xef\xbd\x9e"), 2);     // U+FF5E
    // The lead byte 0xEF of the three-byte key is below the 0xF0 of the four-byte one, so the key
    // beyond the basic plane goes last.
    EXPECT_EQ(wire::toCompactJson(o), QByteArray("{\"\xef\xbd\x9e\":2,\"\xf0\x9f\x98\x80\":1}"));
}

TEST(WireCodec, EscapesOnlyWhatJsonRequires)
{
    const QJsonValue v(QString::fromUtf8("aspas \" barra \\ /\n\t\x01 ação"));
    EXPECT_EQ(wire::toCompactJson(v), QByteArray("\"aspas \\\" barra \\\\ /\\n\\t\\u0001 a\xc3\xa7\xc3\xa3o\""));
}

TEST(WireCodec, ParsesBareValuesAndRejectsGarbage)
{
    QJsonValue v;
    ASSERT_TRUE(wire::parseJson("42", v));
    EXPECT_EQ(v.toDouble(), 42);
    ASSERT_TRUE(wire::parseJson(" \"texto\"", v));
    EXPECT_EQ(v.toString(), QStringLiteral("texto"));
    ASSERT_TRUE(wire::parseJson("[1,2]", v));
    EXPECT_TRUE(v.isArray());
    QString error;
    // These cover an empty input, an unfinished object, a bare word, two values in a row and text
    // after a complete value. A parse succeeds only when exactly one value fills the whole input.
    for (const char *bad : {"", "{", "nao json", "1 2", "{\"a\":1}x"}) {
        EXPECT_FALSE(wire::parseJson(bad, v, &error)) << bad;
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(WireCodec, MasksTheFiveSecretKeysAtAnyDepth)
{
    // "passuser", "cert_base64", "token", "password" and "senha" are masked at any depth. A secret
    // whose value is an object ("token":{"deep":1}) is replaced whole by the mask string. "tokens"
    // and "nome" stay, because names must match exactly.
    const QJsonValue v = parse(R"({"password":"p","data":{"senha":"s","list":[{"passuser":"u"},{"cert_base64":"MII"}],)"
                               R"("inner":{"token":{"deep":1}}},"nome":"Ana","tokens":"kept"})");
    bool changed = false;
    const QByteArray masked = wire::toCompactJson(wire::maskSecrets(v, &changed));
    EXPECT_TRUE(changed);
    EXPECT_EQ(masked,
              QByteArray(R"({"data":{"inner":{"token":"********"},"list":[{"passuser":"********"},)"
                         R"({"cert_base64":"********"}],"senha":"********"},"nome":"Ana","password":"********",)"
                         R"("tokens":"kept"})"));
}

TEST(WireCodec, MaskedLogTextKeepsCleanLinesAndMasksEvenMalformedOnes)
{
    // A line with no secret comes back unchanged, with its original spacing; it is not rewritten
    // compactly.
    EXPECT_EQ(wire::maskedLogText(R"({"b":1,  "a":2})"), QStringLiteral(R"({"b":1,  "a":2})"));
    // Masking keeps the line's own key order ("b" before "token"), so the text is edited in place
    // rather than re-serialized with sorted keys.
    EXPECT_EQ(wire::maskedLogText(R"({"b":1,"token":"abc"})"), QStringLiteral(R"({"b":1,"token":"********"})"));
    // A truncated line is still masked, and the escaped quote inside the secret's value counts as
    // part of that value.
    EXPECT_EQ(wire::maskedLogText(R"({"senha": "x\"y", "a":)"), QStringLiteral(R"({"senha": "********", "a":)"));
}

// The one-pass check that decides whether an answer needs masking: true
// exactly when one of the names (or an escape) appears, at any place,
// including the very start and the very end of the text.
TEST(WireCodec, TheSecretKeyCheckFindsEveryNameAnywhere)
{
    struct Case
    {
        QByteArray text;
        bool expected;
    };
    // The check works on substrings: "tokens" is true because it contains "token", while any
    // cut-off name ("toke", "cert_base6") is false. A backslash followed by "u" counts, since such
    // an escape could spell a name; a lone or trailing backslash does not.
    const Case cases[] = {
        {"", false},
        {R"({"data":{"rows":[{"nome":"Produto","preco":1.5}]},"status":"ok"})", false},
        {"password", true},
        {"x passuser", true},
        {R"({"senha":1})", true},
        {"cert_base6", false},
        {"cert_base64", true},
        {"toke", false},
        {"tokens", true},
        {"tok en", false},
        {"passwor", false},
        {"pass", false},
        {"sen", false},
        {R"("\u0074oken")", true},
        {"\\", false},
        {"\\u", true},
        {"trailing \\", false},
        {"PASSWORD", false}, // keys are compared exactly
    };
    for (const Case &c : cases)
        EXPECT_EQ(wire::mayHoldSecretKey(c.text), c.expected) << c.text.constData();
    // A large clean answer, with a name only at its end.
    QByteArray big(3'000'000, 'a');
    EXPECT_FALSE(wire::mayHoldSecretKey(big));
    big.append("senha");
    EXPECT_TRUE(wire::mayHoldSecretKey(big));
}

TEST(WireCodec, RequestIdsAreSixteenLowercaseHexDigitsFromAVersion4Uuid)
{
    // The pattern is 16 characters: twelve hex digits, a literal '4' in the thirteenth place, then
    // three more. The 200 ids must also all be distinct.
    static const QRegularExpression form(QStringLiteral("^[0-9a-f]{12}4[0-9a-f]{3}$"));
    QSet<QString> seen;
    for (int i = 0; i < 200; ++i) {
        const QString id = wire::newRequestId();
        EXPECT_TRUE(form.match(id).hasMatch()) << id.toStdString();
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 200);
}

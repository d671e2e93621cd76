// The server's small pure parts: CNPJ check digits, password records, token
// lifetime, fault rules, parameter reading.

#include "server/cnpj.h"
#include "server/faultinjector.h"
#include "server/params.h"
#include "server/passwordhash.h"
#include "server/sessionstore.h"

#include <QJsonArray>

#include <gtest/gtest.h>

using namespace orvala::server;

TEST(Cnpj, CheckDigitsMatchKnownNumbers)
{
    // withCheckDigits appends two check digits to a 12-digit base, as in "112223330001" →
    // "11222333000181".
    EXPECT_EQ(cnpj::withCheckDigits(QStringLiteral("112223330001")), QStringLiteral("11222333000181"));
    // isValid accepts only 14 bare digits with correct check digits. A wrong last digit, 13 digits
    // or punctuated input all fail, and a base of the wrong length gives an empty string.
    EXPECT_TRUE(cnpj::isValid(QStringLiteral("11222333000181")));
    EXPECT_FALSE(cnpj::isValid(QStringLiteral("11222333000182")));
    EXPECT_FALSE(cnpj::isValid(QStringLiteral("1122233300018")));
    EXPECT_FALSE(cnpj::isValid(QStringLiteral("11.222.333/0001-81")));
    EXPECT_TRUE(cnpj::withCheckDigits(QStringLiteral("12345")).isEmpty());
}

TEST(PasswordHash, VerifiesOnlyTheRightPasswordWithAFreshSaltEachTime)
{
    // The same password and iteration count give different records, so each hash must carry a
    // freshly drawn salt. Both records still verify.
    const QString a = passwordhash::hash(QStringLiteral("segredo"), 1000);
    const QString b = passwordhash::hash(QStringLiteral("segredo"), 1000);
    EXPECT_NE(a, b);
    EXPECT_TRUE(a.startsWith(QStringLiteral("pbkdf2-sha256$1000$")));
    EXPECT_TRUE(passwordhash::verify(QStringLiteral("segredo"), a));
    EXPECT_TRUE(passwordhash::verify(QStringLiteral("segredo"), b));
    // Verification is case-sensitive, an empty password matches nothing, and the decoy record does
    // not match "segredo".
    EXPECT_FALSE(passwordhash::verify(QStringLiteral("Segredo"), a));
    EXPECT_FALSE(passwordhash::verify(QString(), a));
    EXPECT_FALSE(passwordhash::verify(QStringLiteral("segredo"), passwordhash::decoyRecord()));
}

TEST(PasswordHash, MalformedRecordsMatchNothing)
{
    // The list covers an empty record, one with no separators, a missing field, another algorithm,
    // zero iterations, a huge iteration count, a salt that is not base64, and a well-formed record
    // whose key does not match.
    for (const char *record :
         {"", "segredo", "pbkdf2-sha256$1000$abc", "md5$1000$c2FsdA==$a2V5", "pbkdf2-sha256$0$c2FsdA==$a2V5",
          "pbkdf2-sha256$999999999$c2FsdA==$a2V5", "pbkdf2-sha256$1000$!!!$a2V5", "pbkdf2-sha256$1000$c2FsdA==$a2V5"})
        EXPECT_FALSE(passwordhash::verify(QStringLiteral("segredo"), QString::fromLatin1(record))) << record;
}

TEST(SessionStore, TokenLivesItsLifetimeSinceLastUse)
{
    qint64 now = 1000;
    // The injected clock lambda returns the test's own counter, so time moves only when the test
    // changes now. The lifetime is 500.
    SessionStore store(500, [&now] { return now; });
    const QString token = store.create();
    // Tokens are 64 characters long, and two creates never return the same one.
    EXPECT_EQ(token.size(), 64);
    EXPECT_NE(store.create(), token);

    // The token is created at 1000. At 1500 (age 500, equal to the lifetime) it is alive and
    // renewed. At 1999 (age 499) it is renewed again. At 2500 (age 501) it has expired and is
    // removed.
    now += 500; // exactly the lifetime: still alive, and renewed
    ASSERT_NE(store.use(token), nullptr);
    now += 499;
    ASSERT_NE(store.use(token), nullptr);
    now += 501;
    EXPECT_EQ(store.use(token), nullptr);
    EXPECT_EQ(store.use(token), nullptr); // forgotten, not revived
    EXPECT_EQ(store.use(QString()), nullptr);
    EXPECT_EQ(store.use(QStringLiteral("desconhecido")), nullptr);
}

TEST(SessionStore, PurgeForgetsOnlyExpiredTokens)
{
    qint64 now = 0;
    // "old" is created at 0 and "fresh" at 80. At 150, old is 150 old, past the lifetime of 100,
    // while fresh is 70, so the purge removes one token.
    SessionStore store(100, [&now] { return now; });
    const QString old = store.create();
    now = 80;
    const QString fresh = store.create();
    now = 150;
    EXPECT_EQ(store.purgeExpired(), 1);
    EXPECT_EQ(store.size(), 1);
    EXPECT_NE(store.use(fresh), nullptr);
    EXPECT_EQ(store.use(old), nullptr);
}

TEST(FaultInjector, RulesFireAfterTheirSkipForTheirCountOnTheirCommand)
{
    FaultInjector faults;
    // The close rule skips the first two auth.ping calls and fires once on the third. The delay
    // rule has no command and no count, so it matches every command every time. Rules are tried in
    // order, and a call skipped or spent by the first rule falls through to the delay rule.
    FaultRule close;
    close.kind = FaultKind::Close;
    close.command = QStringLiteral("auth.ping");
    close.after = 2;
    close.times = 1;
    FaultRule delay;
    delay.kind = FaultKind::Delay;
    delay.ms = 50;
    faults.setRules({close, delay});

    const auto kinds = [&faults](const QString &command) { return faults.decide(command).kind; };
    EXPECT_EQ(kinds(QStringLiteral("auth.ping")), FaultKind::Delay); // skipped by the first rule
    EXPECT_EQ(kinds(QStringLiteral("auth.ping")), FaultKind::Delay);
    EXPECT_EQ(kinds(QStringLiteral("auth.ping")), FaultKind::Close);
    EXPECT_EQ(kinds(QStringLiteral("auth.ping")), FaultKind::Delay); // spent
    // An unrelated command also gets the delay rule and its 50 ms.
    EXPECT_EQ(faults.decide(QStringLiteral("parametros.obter")).ms, 50);
    faults.clear();
    // After clear there are no rules, so decide returns None.
    EXPECT_EQ(kinds(QStringLiteral("auth.ping")), FaultKind::None);
}

TEST(FaultInjector, ParsesRulesAndRejectsBadOnes)
{
    // parseRule returns either a FaultRule or an error message, held in a std::variant.
    auto ok = FaultInjector::parseRule({{QStringLiteral("tipo"), QStringLiteral("atraso")},
                                        {QStringLiteral("comando"), QStringLiteral("auth.ping")},
                                        {QStringLiteral("ms"), 250}});
    ASSERT_TRUE(std::holds_alternative<FaultRule>(ok));
    EXPECT_EQ(std::get<FaultRule>(ok).ms, 250);
    EXPECT_EQ(std::get<FaultRule>(ok).command, QStringLiteral("auth.ping"));

    // Each bad rule is paired with its expected message. The cases show that a missing "tipo" is
    // reported first, "ms" must lie between 0 and 600000, and a string "apos" is rejected rather
    // than converted.
    const struct
    {
        QJsonObject rule;
        const char *error;
    } bad[] = {
        {{{QStringLiteral("tipo"), QStringLiteral("explodir")}},
         "Tipo de falha desconhecido: 'explodir' (use atraso, fechar, lixo, silencio, meia ou grande)"},
        {{{QStringLiteral("tipo"), QStringLiteral("grande")}}, "Parâmetro obrigatório ausente: bytes"},
        {{}, "Parâmetro obrigatório ausente: tipo"},
        {{{QStringLiteral("tipo"), QStringLiteral("atraso")}}, "Parâmetro obrigatório ausente: ms"},
        {{{QStringLiteral("tipo"), QStringLiteral("atraso")}, {QStringLiteral("ms"), -1}},
         "Parâmetro 'ms' fora do intervalo permitido (0 a 600000)"},
        {{{QStringLiteral("tipo"), QStringLiteral("fechar")}, {QStringLiteral("apos"), QStringLiteral("2")}},
         "Parâmetro 'apos' deve ser um número inteiro"},
    };
    for (const auto &c : bad) {
        auto parsed = FaultInjector::parseRule(c.rule);
        ASSERT_TRUE(std::holds_alternative<QString>(parsed)) << c.error;
        EXPECT_EQ(std::get<QString>(parsed), QString::fromUtf8(c.error));
    }
}

TEST(Params, ReadsTypesAndReportsTheFirstProblem)
{
    const QJsonObject data{{QStringLiteral("nome"), QStringLiteral("Ana")},
                           {QStringLiteral("cod"), 7},
                           {QStringLiteral("frac"), 1.5},
                           {QStringLiteral("texto"), QStringLiteral("7")},
                           {QStringLiteral("lista"), QJsonArray{1}}};
    Params good(data);
    EXPECT_EQ(good.text(QStringLiteral("nome")), QStringLiteral("Ana"));
    EXPECT_EQ(good.integer(QStringLiteral("cod")), 7);
    // integer with a default and a range returns 50 for a missing key without recording an error.
    // text with a default behaves the same way.
    EXPECT_EQ(good.integer(QStringLiteral("ausente"), 50, 1, 500), 50);
    EXPECT_EQ(good.text(QStringLiteral("ausente"), QStringLiteral("x")), QStringLiteral("x"));
    // Reads that succeed or fall back to a default leave the Params ok.
    EXPECT_TRUE(good.ok());

    const struct
    {
        std::function<void(Params &)> read;
        const char *error;
    } cases[] = {
        {[](Params &p) { p.text(QStringLiteral("ausente")); }, "Parâmetro obrigatório ausente: ausente"},
        {[](Params &p) { p.text(QStringLiteral("cod")); }, "Parâmetro 'cod' deve ser texto"},
        {[](Params &p) { p.integer(QStringLiteral("texto")); }, "Parâmetro 'texto' deve ser um número inteiro"},
        {[](Params &p) { p.integer(QStringLiteral("frac")); }, "Parâmetro 'frac' deve ser um número inteiro"},
        {[](Params &p) { p.integer(QStringLiteral("lista")); }, "Parâmetro 'lista' deve ser um número inteiro"},
        {[](Params &p) { p.integer(QStringLiteral("cod"), 0, 1, 5); },
         "Parâmetro 'cod' fora do intervalo permitido (1 a 5)"},
        {[](Params &p) {
             p.text(QStringLiteral("cod"));
             p.text(QStringLiteral("ausente"));
         },
         "Parâmetro 'cod' deve ser texto"},
    };
    // Each case gets a fresh Params because an error stays recorded. The last case shows that the
    // first error is kept even after a later read fails.
    for (const auto &c : cases) {
        Params p(data);
        c.read(p);
        EXPECT_FALSE(p.ok());
        EXPECT_EQ(p.error(), QString::fromUtf8(c.error));
    }
}

// Tax rules and the fiscal code tables on the demo server: what the lists
// give, the type checks of a rule, codes that stay unique and in use, and
// the company boundary.

#include "tests/server/moduletestbase.h"

using namespace orvala;
using namespace orvala::test;

namespace {

using TaxRules = ModuleTest;
using FiscalCodes = ModuleTest;

// Reads data.items from an answer. A missing key at any level gives an empty array instead of an
// error, so a failed call reads as zero rows.
QJsonArray itemsOf(const QJsonObject &answer)
{
    return answer.value(QStringLiteral("data")).toObject().value(QStringLiteral("items")).toArray();
}

// Truncates the numeric result of a one-value query, such as MIN(id), to a 64-bit key.
qint64 firstKey(const QString &sql)
{
    return static_cast<qint64>(ModuleTest::scalar(sql));
}

// Builds a rule payload with the given name and then copies the extra fields over it. A "nome" in
// extra replaces the first one, because insert overwrites an existing key.
QJsonObject rule(const QString &nome, const QJsonObject &extra = {})
{
    QJsonObject r{{QStringLiteral("nome"), nome}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        r.insert(it.key(), it.value());
    return r;
}

TEST_F(TaxRules, ListGivesEveryFieldWithProductCountsAndPages)
{
    const QJsonObject all = run(QStringLiteral("trib.listar"));
    ASSERT_TRUE(isOk(all)) << qPrintable(messageOf(all));
    const QJsonArray rows = itemsOf(all);
    // Company 1's seeded count is the reference for both the unpaged list length and the reported
    // total. At least ten rows are needed so that the five-row second page below is full.
    const double own = scalar(QStringLiteral("SELECT COUNT(*) FROM tributacao WHERE empresa_cod = 1"));
    EXPECT_GE(own, 10);
    ASSERT_EQ(rows.size(), own); // without limite: every rule of the company
    EXPECT_EQ(dataOf(all).value(QStringLiteral("total")).toInteger(), own);
    int unused = 0;
    for (const QJsonValue &v : rows) {
        const QJsonObject r = v.toObject();
        // Every listed row must carry all thirty keys, including the computed total_produtos,
        // whether or not a value is set.
        for (const char *field :
             {"id",          "codemp",   "total_produtos", "nome",    "natop",   "regime",        "tipo",
              "orig",        "tribicms", "tipicms",        "icms",    "subicms", "bcicms",        "tribicms_st",
              "tribicms_fs", "cfop",     "cfop_f",         "cfop_st", "cfopaut", "cstipi",        "ipi",
              "cstpis",      "pis",      "cstcofins",      "cofins",  "iss",     "aliq_icms_cte", "aliqcupom",
              "vl_fethab",   "vl_iago"})
            EXPECT_TRUE(r.contains(QLatin1String(field))) << field;
        EXPECT_EQ(r.value(QStringLiteral("codemp")).toInteger(), 1);
        EXPECT_TRUE(r.value(QStringLiteral("cfopaut")).isBool());
        // total_produtos is compared with a direct count over all products that carry that rule
        // id. The count has no company filter.
        const qint64 id = r.value(QStringLiteral("id")).toInteger();
        EXPECT_EQ(r.value(QStringLiteral("total_produtos")).toInteger(),
                  scalar(QStringLiteral("SELECT COUNT(*) FROM produto WHERE codtrib = ?"), {id}));
        // The comparison adds 1 for each rule with no products. The seed must hold exactly one
        // such rule.
        unused += r.value(QStringLiteral("total_produtos")).toInteger() == 0;
    }
    EXPECT_EQ(unused, 1);
    // Products of company 1 all point to a rule of their company.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM produto p WHERE p.empresa_cod = 1 AND NOT EXISTS "
                                    "(SELECT 1 FROM tributacao t WHERE t.id = p.codtrib AND t.empresa_cod = 1)")),
              0);

    // Pages by `pagina` or `offset` agree; `total` counts every match.
    const QJsonObject byPage =
        run(QStringLiteral("trib.listar"), {{QStringLiteral("limite"), 5}, {QStringLiteral("pagina"), 2}});
    // Page 2 with limite 5 and offset 5 must both give rows 5 through 9 of the unpaged list. This
    // only holds if the list order is the same on every call.
    const QJsonObject byOffset =
        run(QStringLiteral("trib.listar"), {{QStringLiteral("limite"), 5}, {QStringLiteral("offset"), 5}});
    ASSERT_EQ(itemsOf(byPage).size(), 5);
    EXPECT_EQ(itemsOf(byPage), itemsOf(byOffset));
    EXPECT_EQ(itemsOf(byPage).first(), rows.at(5));
    // total stays the full count of the company's rules, not the size of the page.
    EXPECT_EQ(dataOf(byPage).value(QStringLiteral("total")).toInteger(), own);

    // Search: case and accents ignored; wildcards are plain text.
    const struct
    {
        // Text sent as busca.
        const char *busca;
        // Count that both the item list and total must equal.
        qint64 expected;
    } searches[] = {
        {"simples", 4}, {"ISENTO", 1}, {"%", 5}, // the rates in five names
        {"_", 0},       {"FRÚTI", 1},
    };
    // "%" matches only the five names that contain a percent sign, and "_" matches nothing, so
    // neither acts as a SQL wildcard. "ISENTO" and "FRÚTI" must match names written in other case
    // or without the accent.
    for (const auto &s : searches) {
        const QJsonObject a =
            run(QStringLiteral("trib.listar"), {{QStringLiteral("busca"), QString::fromUtf8(s.busca)}});
        ASSERT_TRUE(isOk(a));
        EXPECT_EQ(itemsOf(a).size(), s.expected) << s.busca;
        EXPECT_EQ(dataOf(a).value(QStringLiteral("total")).toInteger(), s.expected) << s.busca;
    }
}

TEST_F(TaxRules, BadFieldsAreRefusedNamingTheField)
{
    // The count is taken over all companies, so any row written by a refused create would show in
    // the final comparison.
    const qint64 before = static_cast<qint64>(scalar(QStringLiteral("SELECT COUNT(*) FROM tributacao")));
    const struct
    {
        // Label printed with a failing case.
        const char *name;
        // Payload sent to trib.novo.
        QJsonObject rule;
        // Exact message expected. The field is named by its label, not its JSON key.
        QString message;
    } cases[] = {
        {"no name", QJsonObject{{QStringLiteral("natop"), QStringLiteral("VENDAS")}},
         QStringLiteral("Nome é obrigatório")},
        {"blank name", rule(QStringLiteral("   ")), QStringLiteral("Nome é obrigatório")},
        {"name a number", QJsonObject{{QStringLiteral("nome"), 5}}, QStringLiteral("Nome deve ser texto")},
        {"rate over 100", rule(QStringLiteral("X"), {{QStringLiteral("icms"), 150}}),
         QStringLiteral("Alíq. ICMS (%) deve estar entre 0 e 100")},
        {"negative rate", rule(QStringLiteral("X"), {{QStringLiteral("pis"), -1}}),
         QStringLiteral("Alíq. PIS (%) deve estar entre 0 e 100")},
        {"rate as text", rule(QStringLiteral("X"), {{QStringLiteral("cofins"), QStringLiteral("7,6")}}),
         QStringLiteral("Alíq. COFINS (%) deve ser um número")},
        {"cfop with decimals", rule(QStringLiteral("X"), {{QStringLiteral("cfop"), 5102.5}}),
         QStringLiteral("CFOP Principal deve ser um número inteiro")},
        {"cfop as text", rule(QStringLiteral("X"), {{QStringLiteral("cfop_f"), QStringLiteral("5202")}}),
         QStringLiteral("CFOP Fora do Estado deve ser um número inteiro")},
        {"10-digit cfop", rule(QStringLiteral("X"), {{QStringLiteral("cfop_st"), 5405000000.0}}),
         QStringLiteral("CFOP Substituição Trib. deve ter 4 dígitos")},
        {"cst as number", rule(QStringLiteral("X"), {{QStringLiteral("tribicms"), 40}}),
         QStringLiteral("CST / CSOSN ICMS deve ser texto")},
        {"cfopaut as text", rule(QStringLiteral("X"), {{QStringLiteral("cfopaut"), QStringLiteral("sim")}}),
         QStringLiteral("CFOP Automático deve ser verdadeiro ou falso")},
        {"negative value", rule(QStringLiteral("X"), {{QStringLiteral("vl_fethab"), -3}}),
         QStringLiteral("VL FETHAB não pode ser negativo")},
    };
    // Each case is sent on its own. Some cases show that a CFOP is checked for being an integer
    // number and also for its digit count: the text "5202" is refused although it reads as a
    // number, and 5405000000.0 is whole but has ten digits. A change to the wording or to a label
    // of a check breaks the matching case here.
    for (const auto &c : cases) {
        const QJsonObject a = run(QStringLiteral("trib.novo"), c.rule);
        EXPECT_FALSE(isOk(a)) << c.name;
        EXPECT_EQ(messageOf(a), c.message) << c.name;
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM tributacao")), before);
    // A change is checked the same way and leaves the rule as it was.
    const qint64 id = firstKey(QStringLiteral("SELECT MIN(id) FROM tributacao WHERE empresa_cod = 1"));
    const double icms = scalar(QStringLiteral("SELECT icms FROM tributacao WHERE id = ?"), {id});
    const QJsonObject a =
        run(QStringLiteral("trib.alterar"), {{QStringLiteral("id"), id}, {QStringLiteral("icms"), 101}});
    EXPECT_FALSE(isOk(a));
    // On a refusal the answer's data names the offending JSON key under campo, here "icms" rather
    // than the label.
    EXPECT_EQ(dataOf(a).value(QStringLiteral("campo")).toString(), u"icms");
    // The stored rate equals the value read before, so the refused change wrote nothing.
    EXPECT_EQ(scalar(QStringLiteral("SELECT icms FROM tributacao WHERE id = ?"), {id}), icms);
}

TEST_F(TaxRules, CreateChangeAndDeleteKeepEmptyCodesOneWay)
{
    // Empty CSTs are stored as null whether sent "" or null; CFOP 0 is none.
    const QJsonObject created = run(QStringLiteral("trib.novo"), rule(QStringLiteral("  Teste Ciclo  "),
                                                                      {{QStringLiteral("tribicms_st"), QString()},
                                                                       {QStringLiteral("cstipi"), QJsonValue()},
                                                                       {QStringLiteral("cstpis"), QStringLiteral("07")},
                                                                       {QStringLiteral("cfop"), 5102},
                                                                       {QStringLiteral("cfop_f"), 0},
                                                                       {QStringLiteral("icms"), 12.5},
                                                                       {QStringLiteral("cfopaut"), true}}));
    ASSERT_TRUE(isOk(created)) << qPrintable(messageOf(created));
    const qint64 id = dataOf(created).value(QStringLiteral("id")).toInteger();
    // trib.obter returns the rule under data.trib.
    QJsonObject got = dataOf(run(QStringLiteral("trib.obter"), {{QStringLiteral("id"), id}})).value(u"trib").toObject();
    // The name is trimmed on save: "  Teste Ciclo  " comes back as "Teste Ciclo".
    EXPECT_EQ(got.value(u"nome").toString(), u"Teste Ciclo");
    EXPECT_TRUE(got.value(u"tribicms_st").isNull());
    EXPECT_TRUE(got.value(u"cstipi").isNull());
    EXPECT_EQ(got.value(u"cstpis").toString(), u"07");
    EXPECT_EQ(got.value(u"cfop").toInt(), 5102);
    // cfop_f was sent as 0 and comes back as null.
    EXPECT_TRUE(got.value(u"cfop_f").isNull());
    EXPECT_EQ(got.value(u"icms").toDouble(), 12.5);
    EXPECT_EQ(got.value(u"cfopaut").toBool(), true);
    // A new rule has no products yet, which is what allows it to be deleted at the end.
    EXPECT_EQ(got.value(u"total_produtos").toInt(), 0);

    // A change sends what it changes; the rest stays.
    const QJsonObject changed =
        run(QStringLiteral("trib.alterar"), {{QStringLiteral("id"), id},
                                             {QStringLiteral("cstpis"), QString()},
                                             {QStringLiteral("natop"), QStringLiteral("REVENDA")}});
    ASSERT_TRUE(isOk(changed)) << qPrintable(messageOf(changed));
    got = dataOf(run(QStringLiteral("trib.obter"), {{QStringLiteral("id"), id}})).value(u"trib").toObject();
    EXPECT_TRUE(got.value(u"cstpis").isNull());
    EXPECT_EQ(got.value(u"natop").toString(), u"REVENDA");
    EXPECT_EQ(got.value(u"cfop").toInt(), 5102);
    EXPECT_EQ(got.value(u"nome").toString(), u"Teste Ciclo");

    // A rule in use stays; an unused one goes.
    const qint64 used = firstKey(QStringLiteral("SELECT codtrib FROM produto WHERE empresa_cod = 1 AND codtrib <> 0 "
                                                "GROUP BY codtrib ORDER BY COUNT(*) DESC LIMIT 1"));
    // The count is over all products with that rule, and the message must state it exactly, e.g. a
    // rule used by 3 products gives "Tributação usada por 3 produto(s)".
    const qint64 uses =
        static_cast<qint64>(scalar(QStringLiteral("SELECT COUNT(*) FROM produto WHERE codtrib = ?"), {used}));
    const QJsonObject refused = run(QStringLiteral("trib.excluir"), {{QStringLiteral("id"), used}});
    EXPECT_FALSE(isOk(refused));
    EXPECT_EQ(messageOf(refused), QStringLiteral("Tributação usada por %1 produto(s)").arg(uses));
    // The unused new rule can be deleted, and a later lookup reports it not found with its id.
    ASSERT_TRUE(isOk(run(QStringLiteral("trib.excluir"), {{QStringLiteral("id"), id}})));
    EXPECT_EQ(messageOf(run(QStringLiteral("trib.obter"), {{QStringLiteral("id"), id}})),
              QStringLiteral("Tributação %1 não encontrada").arg(id));
}

TEST_F(TaxRules, AnotherCompanysRuleIsUnknownEverywhere)
{
    // The lowest rule id of company 2. The test needs the seed to hold at least one.
    const qint64 other = firstKey(QStringLiteral("SELECT MIN(id) FROM tributacao WHERE empresa_cod = 2"));
    ASSERT_GT(other, 0);
    const QString notFound = QStringLiteral("Tributação %1 não encontrada").arg(other);
    const QString nome = QString::fromUtf8("Não deve mudar");
    // The same payload, with the id and a new name, goes to read, change and delete. Each must
    // answer with the not-found message used for an id that does not exist.
    for (const char *command : {"trib.obter", "trib.alterar", "trib.excluir"}) {
        const QJsonObject a =
            run(QLatin1String(command), {{QStringLiteral("id"), other}, {QStringLiteral("nome"), nome}});
        EXPECT_FALSE(isOk(a)) << command;
        EXPECT_EQ(messageOf(a), notFound) << command;
    }
    // No row has both that id and the new name, so the rename was not stored.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM tributacao WHERE id = ? AND nome = ?"), {other, nome}), 0);
    // The company comes from the session: a codemp in the payload changes nothing.
    const QJsonObject created =
        run(QStringLiteral("trib.novo"), rule(QStringLiteral("Da sessão"), {{QStringLiteral("codemp"), 2}}));
    ASSERT_TRUE(isOk(created));
    // The stored empresa_cod is 1 although the payload asked for 2.
    EXPECT_EQ(scalar(QStringLiteral("SELECT empresa_cod FROM tributacao WHERE id = ?"),
                     {dataOf(created).value(u"id").toInteger()}),
              1);
    // Products name only their company's rules.
    const qint64 unit = firstKey(QStringLiteral("SELECT MIN(cod) FROM unidade WHERE empresa_cod = 1"));
    const qint64 own = firstKey(QStringLiteral("SELECT MIN(id) FROM tributacao WHERE empresa_cod = 1"));
    const QJsonObject product{{QStringLiteral("nome"), QStringLiteral("Produto Tributado")},
                              {QStringLiteral("codund"), unit},
                              {QStringLiteral("codtrib"), own}};
    const QJsonObject ok = run(QStringLiteral("produto.novo"), product);
    EXPECT_TRUE(isOk(ok)) << qPrintable(messageOf(ok));
    QJsonObject foreign = product;
    foreign.insert(QStringLiteral("codtrib"), other);
    // produto.novo with company 2's rule gives the same not-found message as the trib commands.
    EXPECT_EQ(messageOf(run(QStringLiteral("produto.novo"), foreign)), notFound);
}

// One row per code table: its commands, key and code fields, a code to add
// and the refusals it gives.
struct CodeCase
{
    // Command prefix, e.g. "cfop" gives cfop.listar, cfop.novo, cfop.alterar and cfop.excluir.
    const char *module;
    // Field that identifies a row in alterar and excluir, and that novo returns.
    const char *keyField;
    // Field that holds the code. For cstpiscofins both fields are "id", so the code itself is the
    // key. For cstipi the key is "cod" and the code is "id".
    const char *codeField;
    // A code absent from the seed, used to create, rename and try a recode.
    QJsonValue newCode;
    // The used row is found by QJsonValue equality, so the JSON type must match the list. CFOPs
    // are numbers, while CSTs and origins are strings like "07" with the leading zero kept.
    QJsonValue usedCode; // a code a seeded rule uses
    // Table name placed into the direct SQL checks.
    const char *table;
    // Exact message expected when novo is sent usedCode.
    QString duplicate; // for usedCode
    // Only the start of the message is compared, since more text follows "usado por".
    QString inUse;
};

TEST_F(FiscalCodes, CodesAreUniqueCheckedAndKeptWhileRulesUseThem)
{
    const CodeCase cases[] = {
        {"cfop", "id", "codop", 7949, 5102, "cfop", QStringLiteral("CFOP 5102 já cadastrado"),
         QStringLiteral("CFOP 5102 usado por")},
        {"csticms", "id", "codtrib", QStringLiteral("61"), QStringLiteral("102"), "cst_icms",
         QStringLiteral("CST ICMS 102 já cadastrado"), QStringLiteral("CST ICMS 102 usado por")},
        {"cstipi", "cod", "id", QStringLiteral("98"), QStringLiteral("53"), "cst_ipi",
         QStringLiteral("CST IPI 53 já cadastrado"), QStringLiteral("CST IPI 53 usado por")},
        {"cstpiscofins", "id", "id", QStringLiteral("75"), QStringLiteral("07"), "cst_piscofins",
         QStringLiteral("CST PIS/COFINS 07 já cadastrado"), QStringLiteral("CST PIS/COFINS 07 usado por")},
        {"origemprd", "id", "codigo", QStringLiteral("9"), QStringLiteral("2"), "origem_produto",
         QStringLiteral("Origem 2 já cadastrada"), QStringLiteral("Origem 2 usado por")},
    };
    for (const CodeCase &c : cases) {
        // Labels every failure inside this iteration with the module name.
        SCOPED_TRACE(c.module);
        const QString module = QLatin1String(c.module);
        const QString key = QLatin1String(c.keyField);
        const QString code = QLatin1String(c.codeField);
        const QJsonArray all = itemsOf(run(module + QStringLiteral(".listar")));
        ASSERT_FALSE(all.isEmpty());
        // Without a limit, the list returns every row of company 1 in that table.
        EXPECT_EQ(all.size(),
                  scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE empresa_cod = 1").arg(QLatin1String(c.table))));
        for (const char *field : {c.keyField, c.codeField, "nome"})
            EXPECT_TRUE(all.first().toObject().contains(QLatin1String(field))) << field;

        // novo of an existing code is refused, never an upsert.
        const QJsonObject dup = run(module + QStringLiteral(".novo"),
                                    {{code, c.usedCode}, {QStringLiteral("nome"), QStringLiteral("Duplicado")}});
        EXPECT_FALSE(isOk(dup));
        EXPECT_EQ(messageOf(dup), c.duplicate);
        EXPECT_EQ(
            scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE nome = 'Duplicado'").arg(QLatin1String(c.table))), 0);
        // Blank description or code.
        EXPECT_FALSE(isOk(run(module + QStringLiteral(".novo"),
                              {{code, c.newCode}, {QStringLiteral("nome"), QStringLiteral("  ")}})));
        // A payload with no code field at all is also refused.
        EXPECT_FALSE(
            isOk(run(module + QStringLiteral(".novo"), {{QStringLiteral("nome"), QStringLiteral("Sem código")}})));

        // Create, find by search, rename, delete.
        const QJsonObject created = run(module + QStringLiteral(".novo"),
                                        {{code, c.newCode}, {QStringLiteral("nome"), QStringLiteral("Nova linha")}});
        ASSERT_TRUE(isOk(created)) << qPrintable(messageOf(created));
        // The new row's key as novo returns it. For code-keyed tables this is the code itself.
        const QJsonValue id = dataOf(created).value(key);
        // "NOVA LINHA" finds "Nova linha" only if case is ignored, and it must find exactly one
        // row.
        const QJsonArray found =
            itemsOf(run(module + QStringLiteral(".listar"), {{QStringLiteral("busca"), QStringLiteral("NOVA LINHA")}}));
        ASSERT_EQ(found.size(), 1);
        EXPECT_EQ(found.first().toObject().value(key), id);
        QJsonObject change{{key, id}, {QStringLiteral("nome"), QStringLiteral("Linha renomeada")}};
        // When key and code are separate fields, alterar is also sent the same new code. When they
        // coincide, the key already carries it.
        if (key != code)
            change.insert(code, c.newCode);
        ASSERT_TRUE(isOk(run(module + QStringLiteral(".alterar"), change)));
        EXPECT_EQ(
            itemsOf(run(module + QStringLiteral(".listar"), {{QStringLiteral("busca"), QStringLiteral("renomeada")}}))
                .size(),
            1);
        // Deleting the new row returns the table to its seeded rows before the checks that follow.
        ASSERT_TRUE(isOk(run(module + QStringLiteral(".excluir"), {{key, id}})));

        // An unknown or another company's row is not found: nothing changes.
        const QJsonValue otherKey =
            key == code
                ? QJsonValue(QStringLiteral("ZZ"))
                : QJsonValue(firstKey(
                    QStringLiteral("SELECT MIN(%1) FROM %2 WHERE empresa_cod = 2").arg(key, QLatin1String(c.table))));
        QJsonObject foreign{{key, otherKey}, {QStringLiteral("nome"), QStringLiteral("Invasão")}};
        if (key != code)
            foreign.insert(code, c.newCode);
        for (const char *action : {".alterar", ".excluir"}) {
            const QJsonObject a = run(module + QLatin1String(action), foreign);
            EXPECT_FALSE(isOk(a)) << action;
            // Only "não encontrad" is matched, which covers both the encontrado and encontrada
            // endings the tables use.
            EXPECT_TRUE(messageOf(a).contains(u"não encontrad")) << qPrintable(messageOf(a));
        }
        // No row got the name "Invasão", so neither the change nor any side effect stored it.
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE nome = 'Invasão'").arg(QLatin1String(c.table))),
                  0);

        // A code that rules use cannot go, nor change.
        const QJsonObject usedRow = [&] {
            for (const QJsonValue &v : all) {
                if (v.toObject().value(code) == c.usedCode)
                    return v.toObject();
            }
            return QJsonObject();
        }();
        ASSERT_FALSE(usedRow.isEmpty());
        // Deleting a code that a seeded rule uses must be refused with the table's in-use prefix.
        const QJsonObject refused = run(module + QStringLiteral(".excluir"), {{key, usedRow.value(key)}});
        EXPECT_FALSE(isOk(refused));
        EXPECT_TRUE(messageOf(refused).startsWith(c.inUse)) << qPrintable(messageOf(refused));
        // A recode is only possible where the code is separate from the key. Changing a used row's
        // code to newCode is refused with the same prefix as a delete.
        if (key != code) {
            const QJsonObject recode =
                run(module + QStringLiteral(".alterar"),
                    {{key, usedRow.value(key)}, {code, c.newCode}, {QStringLiteral("nome"), QStringLiteral("X")}});
            EXPECT_FALSE(isOk(recode));
            EXPECT_TRUE(messageOf(recode).startsWith(c.inUse)) << qPrintable(messageOf(recode));
        }
    }
}

TEST_F(FiscalCodes, CfopSearchAndLimitAndCodeChecks)
{
    // With busca "51" and limit 500, every hit must have 51 in its code digits or in its name.
    const QJsonArray hits = itemsOf(run(QStringLiteral("cfop.listar"), {{QStringLiteral("busca"), QStringLiteral("51")},
                                                                        {QStringLiteral("limit"), 500}}));
    ASSERT_FALSE(hits.isEmpty());
    for (const QJsonValue &v : hits) {
        const QJsonObject r = v.toObject();
        EXPECT_TRUE(QString::number(r.value(u"codop").toInt()).contains(u"51")
                    || r.value(u"nome").toString().contains(u"51"));
    }
    // Without a limit at least 100 CFOPs come back.
    EXPECT_GE(itemsOf(run(QStringLiteral("cfop.listar"))).size(), 100);
    // The page size is sent as limit here, while trib.listar takes limite.
    EXPECT_EQ(itemsOf(run(QStringLiteral("cfop.listar"), {{QStringLiteral("limit"), 7}})).size(), 7);
    // 0 and 510200 are whole numbers with the wrong digit count. "5102" as text and 51.5 with a
    // fraction are refused as not integers.
    const struct
    {
        QJsonValue codop;
        QString message;
    } bad[] = {
        {0, QStringLiteral("Código CFOP deve ter 4 dígitos")},
        {QStringLiteral("5102"), QStringLiteral("Código CFOP deve ser um número inteiro")},
        {51.5, QStringLiteral("Código CFOP deve ser um número inteiro")},
        {510200, QStringLiteral("Código CFOP deve ter 4 dígitos")},
    };
    for (const auto &b : bad)
        EXPECT_EQ(messageOf(run(QStringLiteral("cfop.novo"),
                                {{QStringLiteral("codop"), b.codop}, {QStringLiteral("nome"), QStringLiteral("X")}})),
                  b.message);
    // CST PIS/COFINS: the code is the key, at most two characters; a change
    // of an unknown code is refused, not stored as a new row.
    EXPECT_EQ(messageOf(run(QStringLiteral("cstpiscofins.novo"), {{QStringLiteral("id"), QStringLiteral("123")},
                                                                  {QStringLiteral("nome"), QStringLiteral("X")}})),
              QStringLiteral("Código CST PIS/COFINS deve ter no máximo 2 caracteres"));
    // "97" must be absent. alterar has to answer not found, and the count then confirms that no
    // row with that id was inserted.
    const QJsonObject unknown =
        run(QStringLiteral("cstpiscofins.alterar"),
            {{QStringLiteral("id"), QStringLiteral("97")}, {QStringLiteral("nome"), QStringLiteral("X")}});
    EXPECT_FALSE(isOk(unknown));
    EXPECT_EQ(messageOf(unknown), QStringLiteral("CST PIS/COFINS 97 não encontrado"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM cst_piscofins WHERE id = '97'")), 0);
}

} // namespace

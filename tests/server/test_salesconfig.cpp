/*
 * Tests the price-table commands and the sales settings record against the seeded database,
 * comparing command answers with direct SQL counts. Three helpers read an answer's data array,
 * find a row by nome, and list the names in order. Several tests repeat a call under a company 2
 * token to check that each company sees and changes only its own rows. The settings tests save
 * through parametros.salvar and read the result back through parametros.obter. They check that
 * omitted fields keep their values, that unknown fields are dropped, and that a refused save
 * leaves the stored record exactly as before.
 */
#include "tests/server/moduletestbase.h"

using namespace orvala::test;

namespace {

using PriceTables = ModuleTest;
using SalesSettings = ModuleTest;

// Returns data.<field> as an array; if the key is missing or is not an array, the result is empty.
QJsonArray itemsOf(const QJsonObject &answer, const char *field)
{
    return answer.value(QStringLiteral("data")).toObject().value(QLatin1StringView(field)).toArray();
}

// Returns the first row whose nome equals name exactly, or an empty object. Lookups on an empty
// object give undefined values, so a missing row shows up as a failed comparison rather than a
// crash.
QJsonObject named(const QJsonArray &rows, const QString &name)
{
    for (const QJsonValue &r : rows) {
        if (r.toObject().value(QStringLiteral("nome")).toString() == name)
            return r.toObject();
    }
    return {};
}

// Keeps row order, so comparing with a list also checks the order the command returns.
QStringList namesOf(const QJsonArray &rows)
{
    QStringList names;
    for (const QJsonValue &r : rows)
        names << r.toObject().value(QStringLiteral("nome")).toString();
    return names;
}

} // namespace

TEST_F(PriceTables, TheSixTablesWithTheirAdjustmentsAndProductCounts)
{
    const QJsonArray tables = itemsOf(run(QStringLiteral("tbprc.listar")), "items");
    // The names must come in exactly this order and there must be exactly six of them.
    EXPECT_EQ(namesOf(tables),
              (QStringList{"Atacado", "Distribuidor", "E-commerce", "Funcionários", "Promoção", "Varejo"}));
    bool increase = false;
    bool decrease = false;
    bool percentage = false;
    bool amount = false;
    for (const QJsonValue &v : tables) {
        const QJsonObject t = v.toObject();
        // Each table's qtd_produtos must equal its row count in produto_preco.
        EXPECT_EQ(t.value(QStringLiteral("qtd_produtos")).toInteger(),
                  scalar(QStringLiteral("SELECT COUNT(*) FROM produto_preco WHERE codtbprc = ?"),
                         {t.value(QStringLiteral("cod")).toInteger()}));
        EXPECT_TRUE(t.value(QStringLiteral("calcpeso")).isBool());
        // In the list tipfnc is a number, while tbprc.formulas returns the kind as text in
        // tipfnc_cod.
        EXPECT_TRUE(t.value(QStringLiteral("tipfnc")).isDouble()) << "the kind is a number in the list";
        if (t.value(QStringLiteral("updvlr")).toDouble() > 0) {
            (t.value(QStringLiteral("tipvlr")).toString() == u"C" ? increase : decrease) = true;
            (t.value(QStringLiteral("tipfnc")).toInt() == 1 ? percentage : amount) = true;
        }
    }
    EXPECT_TRUE(increase && decrease && percentage && amount);
    EXPECT_GT(named(tables, QStringLiteral("Varejo")).value(QStringLiteral("qtd_produtos")).toInt(), 0);

    // Another company's tables are its own.
    const QJsonArray others =
        itemsOf(call(QStringLiteral("tbprc.listar"), {}, token(QStringLiteral("admin"), 2)), "items");
    // Company 2 has its own Varejo, under a different cod.
    EXPECT_NE(named(others, QStringLiteral("Varejo")).value(QStringLiteral("cod")),
              named(tables, QStringLiteral("Varejo")).value(QStringLiteral("cod")));
}

TEST_F(PriceTables, SearchMatchesNameInAnyCaseOrTheCode)
{
    const QJsonArray tables = itemsOf(run(QStringLiteral("tbprc.listar")), "items");
    // The Atacado code, turned into text, so that a search by code can be tested.
    const QString atacado = QString::number(named(tables, QStringLiteral("Atacado")).value("cod").toInteger());
    const struct
    {
        QString busca;
        QStringList names;
    } cases[] = {
        {QStringLiteral("VAREJO"), {"Varejo"}},
        {QStringLiteral("funcionarios"), {"Funcionários"}},
        {QStringLiteral("  com "), {"E-commerce"}},
        {atacado, {"Atacado"}},
        {QStringLiteral("%"), {}},
        {QStringLiteral("_"), {}},
    };
    for (const auto &c : cases) {
        const QJsonObject answer = run(QStringLiteral("tbprc.listar"), {{"busca", c.busca}});
        ASSERT_TRUE(isOk(answer)) << qPrintable(messageOf(answer));
        EXPECT_EQ(namesOf(itemsOf(answer, "items")), c.names) << qPrintable(c.busca);
    }
}

TEST_F(PriceTables, RulesOfATableAndTheRefusals)
{
    const QJsonArray tables = itemsOf(run(QStringLiteral("tbprc.listar")), "items");
    int withoutRules = 0;
    int anyFormAndTerm = 0;
    for (const QJsonValue &v : tables) {
        const QJsonObject answer =
            run(QStringLiteral("tbprc.formulas"), {{"cod", v.toObject().value(QStringLiteral("cod"))}});
        ASSERT_TRUE(isOk(answer)) << qPrintable(messageOf(answer));
        const QJsonArray rules = itemsOf(answer, "formulas");
        // A table has at most six rules.
        EXPECT_LE(rules.size(), 6);
        withoutRules += rules.isEmpty() ? 1 : 0;
        for (const QJsonValue &r : rules) {
            const QJsonObject rule = r.toObject();
            EXPECT_TRUE(rule.value(QStringLiteral("tipfnc_cod")).isString()) << "the kind is text in the rules";
            EXPECT_TRUE(rule.value(QStringLiteral("calcesp")).isBool());
            const QString direction = rule.value(QStringLiteral("tipvlr_cod")).toString();
            // The tipvlr label follows from tipvlr_cod: C gives Acréscimo and any other value
            // gives Desconto.
            EXPECT_EQ(rule.value(QStringLiteral("tipvlr")).toString(),
                      direction == u"C" ? QStringLiteral("Acréscimo") : QStringLiteral("Desconto"));
            // Counts rules with neither a form name nor a term name; at least one such rule must
            // exist.
            if (rule.value(QStringLiteral("nomefrm")).toString().isEmpty()
                && rule.value(QStringLiteral("nomeprz")).toString().isEmpty())
                ++anyFormAndTerm;
        }
    }
    // Exactly one of the six tables has no rules.
    EXPECT_EQ(withoutRules, 1);
    EXPECT_GE(anyFormAndTerm, 1);

    // The lowest cod of a table that belongs to another company. It exists but must not be
    // reachable.
    const qint64 otherCompany =
        static_cast<qint64>(scalar(QStringLiteral("SELECT MIN(cod) FROM tabela_preco WHERE empresa_cod <> 1")));
    // An unknown code, another company's code and zero all give the same not-found message, so a
    // foreign table cannot be told apart from a missing one.
    for (const QJsonValue &cod : {QJsonValue(999999), QJsonValue(otherCompany), QJsonValue(0)}) {
        const QJsonObject answer = run(QStringLiteral("tbprc.formulas"), {{"cod", cod}});
        EXPECT_FALSE(isOk(answer));
        EXPECT_EQ(messageOf(answer), QStringLiteral("Tabela de preço não encontrada")) << cod.toInteger();
    }
    // A text cod is refused outright.
    EXPECT_FALSE(isOk(run(QStringLiteral("tbprc.formulas"), {{"cod", "1; DROP TABLE x"}})));
}

TEST_F(SalesSettings, TheRecordAndItsListsOfTheCompany)
{
    const QJsonObject data = dataOf(run(QStringLiteral("parametros.obterConfig")));
    const QJsonObject record = data.value(QStringLiteral("parametros")).toObject();
    for (const char *field : {"idtbprc", "casasdecimais", "viasn", "frazeorc", "lcslvxml", "metragem", "vlrminped"})
        EXPECT_TRUE(record.contains(QLatin1StringView(field))) << field;
    // parametros.obter must return the same record as the parametros object inside obterConfig.
    EXPECT_EQ(record, dataOf(run(QStringLiteral("parametros.obter"))));
    // Each option list has 3 to 10 rows, and every row has a numeric cod and a non-empty nome.
    for (const char *list : {"tabelas_preco", "locais_estoque", "tipos_venda", "formas_pgto", "prazos_pgto", "cfops"}) {
        const QJsonArray rows = data.value(QLatin1StringView(list)).toArray();
        EXPECT_GE(rows.size(), 3) << list;
        EXPECT_LE(rows.size(), 10) << list;
        for (const QJsonValue &r : rows) {
            EXPECT_TRUE(r.toObject().value(QStringLiteral("cod")).isDouble()) << list;
            EXPECT_FALSE(r.toObject().value(QStringLiteral("nome")).toString().isEmpty()) << list;
        }
    }
    // The defaults point into the company's own lists.
    const QJsonObject varejo = named(data.value(QStringLiteral("tabelas_preco")).toArray(), QStringLiteral("Varejo"));
    // The default idtbprc is the company's Varejo table, which must also have a sigla.
    EXPECT_EQ(record.value(QStringLiteral("idtbprc")).toInteger(), varejo.value(QStringLiteral("cod")).toInteger());
    EXPECT_FALSE(varejo.value(QStringLiteral("sigla")).toString().isEmpty());
}

TEST_F(SalesSettings, SavingKeepsWhatIsNotSentAndObterAgrees)
{
    QJsonObject record =
        dataOf(run(QStringLiteral("parametros.obterConfig"))).value(QStringLiteral("parametros")).toObject();
    const double minimum = record.value(QStringLiteral("vlrminped")).toDouble();
    ASSERT_GT(minimum, 0);
    record.remove(QStringLiteral("vlrminped")); // a field this client does not know
    record.insert(QStringLiteral("dscmax"), 12.5);
    record.insert(QStringLiteral("viasn"), 3);
    record.insert(QStringLiteral("metragem"), true);
    record.insert(QStringLiteral("lcslvxml"), QStringLiteral("../../etc'; DROP TABLE cliente; --"));
    record.insert(QStringLiteral("empresa_cod"), 2); // the session decides
    record.insert(QStringLiteral("campo_desconhecido"), 1);
    const QJsonObject answer = run(QStringLiteral("parametros.salvar"), record);
    ASSERT_TRUE(isOk(answer)) << qPrintable(messageOf(answer));

    const QJsonObject stored = dataOf(run(QStringLiteral("parametros.obter")));
    EXPECT_EQ(stored.value(QStringLiteral("dscmax")).toDouble(), 12.5);
    EXPECT_EQ(stored.value(QStringLiteral("viasn")).toInt(), 3);
    EXPECT_TRUE(stored.value(QStringLiteral("metragem")).toBool());
    EXPECT_EQ(stored.value(QStringLiteral("lcslvxml")).toString(),
              QStringLiteral("../../etc'; DROP TABLE cliente; --"));
    // vlrminped was not sent, so it keeps its stored value.
    EXPECT_EQ(stored.value(QStringLiteral("vlrminped")).toDouble(), minimum);
    EXPECT_EQ(stored.value(QStringLiteral("empresa_cod")).toInt(), 1);
    EXPECT_FALSE(stored.contains(QStringLiteral("campo_desconhecido")));
    EXPECT_GT(scalar(QStringLiteral("SELECT COUNT(*) FROM cliente")), 0);
    // Company 2's viasn must not have become 3.
    EXPECT_NE(dataOf(call(QStringLiteral("parametros.obter"), {}, token(QStringLiteral("admin"), 2)))
                  .value(QStringLiteral("viasn"))
                  .toInt(),
              3)
        << "another company's record is untouched";
}

TEST_F(SalesSettings, RefusalsNameTheFieldAndChangeNothing)
{
    const QJsonObject before = dataOf(run(QStringLiteral("parametros.obter")));
    // These codes do exist, but only under company 2, so company 1 must get a not-found message
    // for them.
    const qint64 otherTable =
        static_cast<qint64>(scalar(QStringLiteral("SELECT MIN(cod) FROM tabela_preco WHERE empresa_cod = 2")));
    const qint64 otherCustomer =
        static_cast<qint64>(scalar(QStringLiteral("SELECT MIN(cod) FROM cliente WHERE empresa_cod = 2")));
    // Each case sets one field to a bad value and expects this exact message, with data.campo
    // naming that field.
    const struct
    {
        const char *field;
        QJsonValue value;
        QString message;
    } cases[] = {
        {"dscmax", 150, QStringLiteral("Desconto Máximo: informe um valor entre 0 e 100")},
        {"dscmax", -0.5, QStringLiteral("Desconto Máximo: informe um valor entre 0 e 100")},
        {"dscpdv", 100.5, QStringLiteral("Desconto Máximo PDV (%): informe um valor entre 0 e 100")},
        {"casasdecimais", 7, QStringLiteral("Casas Decimais Qtde: informe um valor entre 0 e 6")},
        {"casasdecimais", 2.5, QStringLiteral("Casas Decimais Qtde: informe um número inteiro")},
        {"viasn", 0, QStringLiteral("Número de Vias: informe um valor entre 1 e 5")},
        {"viasn", 6, QStringLiteral("Número de Vias: informe um valor entre 1 e 5")},
        {"tipmprnfce", 3, QStringLiteral("Tipo de Impressão NF-e: informe um valor entre 0 e 2")},
        {"bxstq", -1, QStringLiteral("Baixa de Estoque Automática: informe um valor entre 0 e 2")},
        {"bxstq", "1", QStringLiteral("Baixa de Estoque Automática: informe um número")},
        {"metragem", "S", QStringLiteral("Controle de Metragem: informe sim ou não")},
        {"metragem", 2, QStringLiteral("Controle de Metragem: informe sim ou não")},
        {"lcslvxml", 5, QStringLiteral("Diretório de Salvamento XML: informe um texto")},
        {"idtbprc", 999999, QStringLiteral("Tabela de Preço Padrão: código 999999 não encontrado")},
        {"idtbprc", otherTable, QStringLiteral("Tabela de Preço Padrão: código %1 não encontrado").arg(otherTable)},
        {"idclientepadrao", otherCustomer,
         QStringLiteral("Cliente Padrão: código %1 não encontrado").arg(otherCustomer)},
        {"idcfop", -3, QStringLiteral("CFOP Padrão (Venda): código -3 não encontrado")},
    };
    for (const auto &c : cases) {
        QJsonObject record = before;
        record.insert(QStringLiteral("viasn"), 4); // a valid change that must not be written either
        record.insert(QLatin1StringView(c.field), c.value);
        const QJsonObject answer = run(QStringLiteral("parametros.salvar"), record);
        EXPECT_FALSE(isOk(answer)) << c.field;
        EXPECT_EQ(messageOf(answer), c.message);
        EXPECT_EQ(dataOf(answer).value(QStringLiteral("campo")).toString(), QLatin1StringView(c.field));
    }
    // After every refusal the stored record must equal the first reading. This shows the valid
    // viasn 4 sent alongside each bad value was never written.
    EXPECT_EQ(dataOf(run(QStringLiteral("parametros.obter"))), before);

    // Bounds and "none" are accepted.
    QJsonObject edges = before;
    // Sets the accepted edges: the upper bounds 100, 5 and 2, a value of 0 for casasdecimais, and
    // idtbprc 0 meaning no default table.
    for (const auto &[field, value] :
         {std::pair{"dscmax", 100.0}, {"casasdecimais", 0.0}, {"viasn", 5.0}, {"bxstq", 2.0}, {"idtbprc", 0.0}})
        edges.insert(QLatin1StringView(field), value);
    EXPECT_TRUE(isOk(run(QStringLiteral("parametros.salvar"), edges)));
    // An idtbprc of 0 is stored as is, rather than being refused as a missing table.
    EXPECT_EQ(dataOf(run(QStringLiteral("parametros.obter"))).value(QStringLiteral("idtbprc")).toInt(), 0);
}

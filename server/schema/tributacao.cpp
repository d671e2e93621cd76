// Tax rules and the fiscal code tables they pick their codes from (CFOP,
// CST ICMS and CSOSN, CST IPI, CST PIS/COFINS, goods origin), per company.
// Every company gets the code tables; company 1 gets a dozen rules over the
// four regimes, tied to its products (one rule is left unused), company 2 a
// few of its own.

#include "server/schemapart.h"

#include <QSqlQuery>

namespace orvala::server {

namespace {

// A fiscal code as text, so leading zeros such as "00" survive, and its description.
struct Code
{
    const char *code;
    // Read as UTF-8 because descriptions carry accents; codes are plain ASCII and read as Latin-1.
    const char *nome;
};

// Entries (1xxx within the state, 2xxx from other states) and exits (5xxx,
// 6xxx) share their descriptions.
const Code kEntryOperations[] = {
    {"101", "Compra para industrialização ou produção rural"},
    {"102", "Compra para comercialização"},
    {"111", "Compra para industrialização de mercadoria recebida anteriormente em consignação industrial"},
    {"113", "Compra para comercialização, de mercadoria recebida anteriormente em consignação mercantil"},
    {"116", "Compra para industrialização originada de encomenda para recebimento futuro"},
    {"117", "Compra para comercialização originada de encomenda para recebimento futuro"},
    {"120", "Compra para industrialização, em venda à ordem, já recebida do vendedor remetente"},
    {"121", "Compra para comercialização, em venda à ordem, já recebida do vendedor remetente"},
    {"124", "Industrialização efetuada por outra empresa"},
    {"151", "Transferência para industrialização ou produção rural"},
    {"152", "Transferência para comercialização"},
    {"201", "Devolução de venda de produção do estabelecimento"},
    {"202", "Devolução de venda de mercadoria adquirida ou recebida de terceiros"},
    {"353", "Aquisição de serviço de transporte por estabelecimento comercial"},
    {"403", "Compra para comercialização em operação com mercadoria sujeita ao regime de substituição tributária"},
    {"407", "Compra de mercadoria para uso ou consumo cuja mercadoria está sujeita ao regime de substituição "
            "tributária"},
    {"411", "Devolução de venda de mercadoria adquirida ou recebida de terceiros em operação com mercadoria sujeita "
            "ao regime de substituição tributária"},
    {"551", "Compra de bem para o ativo imobilizado"},
    {"556", "Compra de material para uso ou consumo"},
    {"653", "Compra de combustível ou lubrificante por consumidor ou usuário final"},
    {"910", "Entrada de bonificação, doação ou brinde"},
    {"915", "Entrada de mercadoria ou bem recebido para conserto ou reparo"},
    {"917", "Entrada de mercadoria recebida em consignação mercantil ou industrial"},
    {"918", "Devolução de mercadoria remetida em consignação mercantil ou industrial"},
    {"949", "Outra entrada de mercadoria ou prestação de serviço não especificada"},
};

// Suffixes for exits; seedCodes stores each under prefixes 5 and 6, so "102" becomes 5102 and
// 6102.
const Code kExitOperations[] = {
    {"101", "Venda de produção do estabelecimento"},
    {"102", "Venda de mercadoria adquirida ou recebida de terceiros"},
    {"103", "Venda de produção do estabelecimento, efetuada fora do estabelecimento"},
    {"104", "Venda de mercadoria adquirida ou recebida de terceiros, efetuada fora do estabelecimento"},
    {"115", "Venda de mercadoria adquirida ou recebida de terceiros, recebida anteriormente em consignação "
            "mercantil"},
    {"117", "Venda de mercadoria adquirida ou recebida de terceiros, originada de encomenda para entrega futura"},
    {"152", "Transferência de mercadoria adquirida ou recebida de terceiros"},
    {"201", "Devolução de compra para industrialização ou produção rural"},
    {"202", "Devolução de compra para comercialização"},
    {"401", "Venda de produção do estabelecimento em operação com produto sujeito ao regime de substituição "
            "tributária, na condição de contribuinte substituto"},
    {"403", "Venda de mercadoria adquirida ou recebida de terceiros em operação com mercadoria sujeita ao regime de "
            "substituição tributária, na condição de contribuinte substituto"},
    {"405", "Venda de mercadoria adquirida ou recebida de terceiros em operação com mercadoria sujeita ao regime de "
            "substituição tributária, na condição de contribuinte substituído"},
    {"411", "Devolução de compra para comercialização em operação com mercadoria sujeita ao regime de substituição "
            "tributária"},
    {"551", "Venda de bem do ativo imobilizado"},
    {"556", "Devolução de compra de material de uso ou consumo"},
    {"656", "Venda de combustível ou lubrificante adquirido ou recebido de terceiros destinado a consumidor ou "
            "usuário final"},
    {"901", "Remessa para industrialização por encomenda"},
    {"905", "Remessa para depósito fechado ou armazém geral"},
    {"908", "Remessa de bem por conta de contrato de comodato"},
    {"910", "Remessa em bonificação, doação ou brinde"},
    {"912", "Remessa de mercadoria ou bem para demonstração"},
    {"915", "Remessa de mercadoria ou bem para conserto ou reparo"},
    {"917", "Remessa de mercadoria em consignação mercantil ou industrial"},
    {"927", "Lançamento efetuado a título de baixa de estoque decorrente de perda, roubo ou deterioração"},
    {"949", "Outra saída de mercadoria ou prestação de serviço não especificado"},
};

// CST codes (two digits) and CSOSN codes (three digits) share this list and the cst_icms rows;
// since (empresa_cod, codtrib) is unique, no code may appear twice.
const Code kCstIcms[] = {
    {"00", "Tributada integralmente"},
    {"10", "Tributada e com cobrança do ICMS por substituição tributária"},
    {"20", "Com redução de base de cálculo"},
    {"30", "Isenta ou não tributada e com cobrança do ICMS por substituição tributária"},
    {"40", "Isenta"},
    {"41", "Não tributada"},
    {"50", "Suspensão"},
    {"51", "Diferimento"},
    {"60", "ICMS cobrado anteriormente por substituição tributária"},
    {"70", "Com redução de base de cálculo e cobrança do ICMS por substituição tributária"},
    {"90", "Outras"},
    {"101", "Tributada pelo Simples Nacional com permissão de crédito"},
    {"102", "Tributada pelo Simples Nacional sem permissão de crédito"},
    {"103", "Isenção do ICMS no Simples Nacional para faixa de receita bruta"},
    {"201", "Tributada pelo Simples Nacional com permissão de crédito e com cobrança do ICMS por ST"},
    {"202", "Tributada pelo Simples Nacional sem permissão de crédito e com cobrança do ICMS por ST"},
    {"300", "Imune"},
    {"400", "Não tributada pelo Simples Nacional"},
    {"500", "ICMS cobrado anteriormente por substituição tributária ou por antecipação"},
    {"900", "Outros"},
};

// Stored in the text column id of cst_ipi; codes up to 49 describe entries and codes from 50
// exits.
const Code kCstIpi[] = {
    {"00", "Entrada com recuperação de crédito"},
    {"01", "Entrada tributada com alíquota zero"},
    {"02", "Entrada isenta"},
    {"03", "Entrada não tributada"},
    {"04", "Entrada imune"},
    {"05", "Entrada com suspensão"},
    {"49", "Outras entradas"},
    {"50", "Saída tributada"},
    {"51", "Saída tributada com alíquota zero"},
    {"52", "Saída isenta"},
    {"53", "Saída não tributada"},
    {"54", "Saída imune"},
    {"55", "Saída com suspensão"},
    {"99", "Outras saídas"},
};

// Stored as cst_piscofins rows keyed by (empresa_cod, id), so a repeated code would make the
// insert fail and stop the seed.
const Code kCstPisCofins[] = {
    {"01", "Operação tributável com alíquota básica"},
    {"02", "Operação tributável com alíquota diferenciada"},
    {"03", "Operação tributável com alíquota por unidade de medida de produto"},
    {"04", "Operação tributável monofásica — revenda a alíquota zero"},
    {"05", "Operação tributável por substituição tributária"},
    {"06", "Operação tributável a alíquota zero"},
    {"07", "Operação isenta da contribuição"},
    {"08", "Operação sem incidência da contribuição"},
    {"09", "Operação com suspensão da contribuição"},
    {"49", "Outras operações de saída"},
    {"50", "Operação com direito a crédito — vinculada exclusivamente a receita tributada no mercado interno"},
    {"70", "Operação de aquisição sem direito a crédito"},
    {"73", "Operação de aquisição a alíquota zero"},
    {"98", "Outras operações de entrada"},
    {"99", "Outras operações"},
};

// The rules' orig field holds one of these codes as text; kRules uses "0" and "2".
const Code kOrigins[] = {
    {"0", "Nacional, exceto as indicadas nos códigos 3, 4, 5 e 8"},
    {"1", "Estrangeira — importação direta, exceto a indicada no código 6"},
    {"2", "Estrangeira — adquirida no mercado interno, exceto a indicada no código 7"},
    {"3", "Nacional, com conteúdo de importação superior a 40% e inferior ou igual a 70%"},
    {"4", "Nacional, produzida conforme os processos produtivos básicos"},
    {"5", "Nacional, com conteúdo de importação inferior ou igual a 40%"},
    {"6", "Estrangeira — importação direta, sem similar nacional, constante em lista da CAMEX"},
    {"7", "Estrangeira — adquirida no mercado interno, sem similar nacional, constante em lista da CAMEX"},
    {"8", "Nacional, com conteúdo de importação superior a 70%"},
};

// One tax rule, bound field by field, in this order, to the columns of the tributacao insert in
// seedRules.
struct RuleSeed
{
    const char *nome;
    const char *natop;
    int regime;
    // 1 only in the ISS service rule, 0 in the others.
    int tipo;
    const char *orig;
    const char *tribicms;
    int tipicms;
    // A nonzero rate also sets aliq_icms_cte to 12 in seedRules.
    double icms;
    // 100 in every rule but the base-reduction one, which uses 61.11.
    double bcicms;
    const char *tribicmsSt; // nullptr: none
    int cfop;               // 0: none
    // 0 is bound as NULL, as for cfop and cfopSt.
    int cfopF;
    int cfopSt;
    // nullptr is bound as NULL, as for the PIS and COFINS codes.
    const char *cstipi;
    double ipi;
    const char *cstpis;
    double pis;
    const char *cstcofins;
    double cofins;
    // Nonzero only in the service rule.
    double iss;
    // Stored as text in aliqcupom.
    const char *aliqcupom;
};

// Position matters: seed() gives the second-to-last entry to services, the earlier ones to goods
// with the first as the usual choice, and the last to no product; seedRules sets cfopaut for
// positions 3, 7 and 11. The CFOPs named here, such as 6404 and 5933, are among the codes
// seedCodes inserts, some only as extras.
const RuleSeed kRules[] = {
    {"Simples Nacional — Revenda",
     "VENDAS",
     0,
     0,
     "0",
     "102",
     0,
     0,
     100,
     nullptr,
     5102,
     6102,
     0,
     nullptr,
     0,
     "07",
     0,
     "07",
     0,
     0,
     "II"},
    {"Simples Nacional — Substituição Tributária",
     "VENDAS",
     0,
     0,
     "0",
     "500",
     1,
     0,
     100,
     "60",
     5405,
     6404,
     5405,
     nullptr,
     0,
     "07",
     0,
     "07",
     0,
     0,
     "F"},
    {"Simples Nacional — Com crédito 1,86%",
     "VENDAS",
     0,
     0,
     "0",
     "101",
     0,
     1.86,
     100,
     nullptr,
     5102,
     6102,
     0,
     nullptr,
     0,
     "07",
     0,
     "07",
     0,
     0,
     "II"},
    {"Simples Nacional — Importado",
     "VENDAS",
     0,
     0,
     "2",
     "102",
     0,
     0,
     100,
     nullptr,
     5102,
     6102,
     0,
     nullptr,
     0,
     "07",
     0,
     "07",
     0,
     0,
     "II"},
    {"Lucro Presumido — ICMS 18%",
     "VENDAS",
     1,
     0,
     "0",
     "00",
     0,
     18,
     100,
     nullptr,
     5102,
     6102,
     0,
     "53",
     0,
     "01",
     0.65,
     "01",
     3,
     0,
     "T18"},
    {"Lucro Presumido — ICMS 12% Interestadual",
     "VENDAS",
     1,
     0,
     "0",
     "00",
     0,
     12,
     100,
     nullptr,
     6102,
     6102,
     0,
     "53",
     0,
     "01",
     0.65,
     "01",
     3,
     0,
     "T12"},
    {"Lucro Presumido — Redução de Base",
     "VENDAS",
     1,
     0,
     "0",
     "20",
     0,
     18,
     61.11,
     nullptr,
     5102,
     6102,
     0,
     "53",
     0,
     "01",
     0.65,
     "01",
     3,
     0,
     "T07"},
    {"Lucro Real — ICMS 18% com IPI",
     "VENDAS",
     2,
     0,
     "0",
     "00",
     0,
     18,
     100,
     nullptr,
     5101,
     6101,
     0,
     "50",
     5,
     "01",
     1.65,
     "01",
     7.6,
     0,
     "T18"},
    {"Lucro Real — Monofásico",
     "VENDAS",
     2,
     0,
     "0",
     "60",
     1,
     0,
     100,
     "60",
     5405,
     6404,
     5405,
     "53",
     0,
     "04",
     0,
     "04",
     0,
     0,
     "F"},
    {"Isento — Hortifrúti",
     "VENDAS",
     3,
     0,
     "0",
     "40",
     2,
     0,
     100,
     nullptr,
     5102,
     6102,
     0,
     nullptr,
     0,
     "06",
     0,
     "06",
     0,
     0,
     "I"},
    {"Serviço — ISS 5%",
     "PRESTACAO DE SERVICO",
     0,
     1,
     "0",
     "41",
     3,
     0,
     100,
     nullptr,
     5933,
     0,
     0,
     nullptr,
     0,
     "07",
     0,
     "07",
     0,
     5,
     "S"},
    // Kept for a future line of products: no product uses it.
    {"Remessa em Bonificação",
     "BONIFICACAO",
     1,
     0,
     "0",
     "00",
     0,
     18,
     100,
     nullptr,
     5910,
     6910,
     0,
     "53",
     0,
     "49",
     0,
     "49",
     0,
     0,
     "T18"},
};

// Company 2's own rules (never visible to company 1).
const RuleSeed kOtherRules[] = {
    {"Atacado MG — ICMS 18%",
     "VENDAS",
     1,
     0,
     "0",
     "00",
     0,
     18,
     100,
     nullptr,
     5102,
     6102,
     0,
     "53",
     0,
     "01",
     0.65,
     "01",
     3,
     0,
     "T18"},
    {"Atacado MG — Substituição",
     "VENDAS",
     1,
     0,
     "0",
     "60",
     1,
     0,
     100,
     "60",
     5405,
     6404,
     5405,
     "53",
     0,
     "01",
     0.65,
     "01",
     3,
     0,
     "F"},
};

// nullptr becomes an invalid QVariant, which Qt binds as NULL; text is read as Latin-1, which
// covers the ASCII codes passed here.
QVariant textOrNull(const char *text)
{
    return text ? QVariant(QString::fromLatin1(text)) : QVariant();
}

// 0 means no CFOP and is bound as NULL.
QVariant cfopOrNull(int cfop)
{
    return cfop ? QVariant(cfop) : QVariant();
}

// Fills one company's five code tables; a failing insert stops it, and the caller then stops the
// whole seed.
bool seedCodes(SeedContext &s, qint64 empresa)
{
    SeedStatement cfop(s, QStringLiteral("INSERT INTO cfop (empresa_cod, codop, nome) VALUES (?, ?, ?)"));
    // Prefixes 1 and 2 take the entry list, 5 and 6 the exit list, so each list is written twice.
    for (const char prefix : {'1', '2', '5', '6'}) {
        const bool entry = prefix == '1' || prefix == '2';
        const Code *codes = entry ? kEntryOperations : kExitOperations;
        const int count = entry ? int(std::size(kEntryOperations)) : int(std::size(kExitOperations));
        for (int i = 0; i < count; ++i) {
            // The prefix digit gives the thousands: prefix '2' with "353" gives 2 × 1000 + 353 =
            // 2353.
            const int codop = (prefix - '0') * 1000 + QString::fromLatin1(codes[i].code).toInt();
            if (!cfop.run({empresa, codop, QString::fromUtf8(codes[i].nome)}))
                return false;
        }
    }
    // The codes some rules use beyond the two lists above.
    const std::pair<int, const char *> extra[] = {
        {6404, "Venda de mercadoria sujeita ao regime de substituição tributária, cujo imposto já tenha sido retido "
               "anteriormente"},
        {5933, "Prestação de serviço tributado pelo ISSQN"},
        {6933, "Prestação de serviço tributado pelo ISSQN"},
    };
    // These extras must not repeat a code from the lists, since (empresa_cod, codop) is unique;
    // kExitOperations, for one, has 403 and 405 but not 404.
    for (const auto &[codop, nome] : extra) {
        if (!cfop.run({empresa, codop, QString::fromUtf8(nome)}))
            return false;
    }
    // Binds each code table's SQL to its list; the code column is named differently in each
    // (codtrib, id, codigo).
    struct Table
    {
        const char *sql;
        const Code *codes;
        size_t count;
    };
    const Table tables[] = {
        {"INSERT INTO cst_icms (empresa_cod, codtrib, nome) VALUES (?, ?, ?)", kCstIcms, std::size(kCstIcms)},
        {"INSERT INTO cst_ipi (empresa_cod, id, nome) VALUES (?, ?, ?)", kCstIpi, std::size(kCstIpi)},
        {"INSERT INTO cst_piscofins (empresa_cod, id, nome) VALUES (?, ?, ?)", kCstPisCofins, std::size(kCstPisCofins)},
        {"INSERT INTO origem_produto (empresa_cod, codigo, nome) VALUES (?, ?, ?)", kOrigins, std::size(kOrigins)},
    };
    for (const Table &t : tables) {
        // Prepared once per table and reused for all its rows.
        SeedStatement insert(s, QString::fromLatin1(t.sql));
        for (size_t i = 0; i < t.count; ++i) {
            if (!insert.run({empresa, QString::fromLatin1(t.codes[i].code), QString::fromUtf8(t.codes[i].nome)}))
                return false;
        }
    }
    return true;
}

// Inserts `count` rules for one company and appends their ids to `ids` in the same order, so
// callers pick rules by position. subicms, tribicms_fs, vl_fethab and vl_iago are fixed in the
// SQL.
bool seedRules(SeedContext &s, qint64 empresa, const RuleSeed *rules, size_t count, QList<qint64> &ids)
{
    SeedStatement insert(
        s, QStringLiteral("INSERT INTO tributacao (empresa_cod, nome, natop, regime, tipo, orig, tribicms, tipicms, "
                          "icms, subicms, bcicms, tribicms_st, tribicms_fs, cfop, cfop_f, cfop_st, cfopaut, cstipi, "
                          "ipi, cstpis, pis, cstcofins, cofins, iss, aliq_icms_cte, aliqcupom, vl_fethab, vl_iago) "
                          "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, NULL, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                          "0, 0)"));
    for (size_t i = 0; i < count; ++i) {
        const RuleSeed &r = rules[i];
        // cfopaut is 0 for a rule without CFOP and otherwise 1 only where i % 4 == 3, counted
        // within the array passed: in kRules that is positions 3, 7 and 11, in the two-rule
        // kOtherRules none. aliq_icms_cte is 12 when the rule has an ICMS rate, else 0.
        if (!insert.run({empresa,
                         QString::fromUtf8(r.nome),
                         QString::fromLatin1(r.natop),
                         r.regime,
                         r.tipo,
                         QString::fromLatin1(r.orig),
                         QString::fromLatin1(r.tribicms),
                         r.tipicms,
                         r.icms,
                         r.bcicms,
                         textOrNull(r.tribicmsSt),
                         cfopOrNull(r.cfop),
                         cfopOrNull(r.cfopF),
                         cfopOrNull(r.cfopSt),
                         r.cfop == 0 ? 0 : int(i % 4 == 3),
                         textOrNull(r.cstipi),
                         r.ipi,
                         textOrNull(r.cstpis),
                         r.pis,
                         textOrNull(r.cstcofins),
                         r.cofins,
                         r.iss,
                         r.icms > 0 ? 12.0 : 0.0,
                         QString::fromLatin1(r.aliqcupom)}))
            return false;
        // Taking lastId() after each insert keeps ids aligned with the array.
        ids.append(insert.lastId());
    }
    return true;
}

// Gives every company the code tables, then seeds kRules for the first company by cod and ties its
// products to them, and kOtherRules for the second.
bool seed(SeedContext &s)
{
    // Ordered by cod, so companies.first() is the lowest code, whatever its value.
    QList<qint64> companies;
    {
        QSqlQuery q(s.db);
        // On failure the error names the table that could not be read.
        if (!q.exec(QStringLiteral("SELECT cod FROM empresa ORDER BY cod"))) {
            s.error = QStringLiteral("empresa");
            return false;
        }
        while (q.next())
            companies.append(q.value(0).toLongLong());
    }
    for (qint64 empresa : std::as_const(companies)) {
        if (!seedCodes(s, empresa))
            return false;
    }
    // Rules and products need at least one company.
    if (companies.isEmpty())
        return true;

    QList<qint64> rules;
    // rules receives the new ids in kRules order.
    if (!seedRules(s, companies.first(), kRules, std::size(kRules), rules))
        return false;
    // Every product of company 1 gets a rule: services the ISS rule, the
    // others one of the goods rules, the last rule none.
    QList<qint64> goods = rules.mid(0, rules.size() - 2);
    // The second-to-last id is the ISS service rule; the last, left out of goods as well, goes to
    // no product.
    const qint64 service = rules.at(rules.size() - 2);
    // Its own random source with a fixed seed; products are read in cod order so the draws meet
    // them in a stable order.
    SeedRandom rng(20261216);
    QSqlQuery products(s.db);
    // The first company's products, in cod order.
    products.prepare(QStringLiteral("SELECT cod, tipitns FROM produto WHERE empresa_cod = ? ORDER BY cod"));
    products.addBindValue(companies.first());
    if (!products.exec()) {
        s.error = QStringLiteral("produto");
        return false;
    }
    // Matches on cod alone.
    SeedStatement tie(s, QStringLiteral("UPDATE produto SET codtrib = ? WHERE cod = ?"));
    while (products.next()) {
        const qint64 cod = products.value(0).toLongLong();
        // tipitns "S" marks a service. For a good, when between(0, 2) yields 0 a second draw picks
        // a goods rule from index 1 to goods.size() − 1; otherwise the first goods rule is used.
        const bool isService = products.value(1).toString() == u"S";
        // Most goods under the plain revenue rule, the rest spread.
        const qint64 rule =
            isService ? service : (rng.between(0, 2) == 0 ? goods.at(rng.between(1, goods.size() - 1)) : goods.first());
        // A failing update stops the seed.
        if (!tie.run({rule, cod}))
            return false;
    }
    // Only the second company by cod gets rules of its own; any later company gets the code tables
    // and nothing more.
    if (companies.size() > 1) {
        QList<qint64> other;
        if (!seedRules(s, companies.at(1), kOtherRules, std::size(kOtherRules), other))
            return false;
        // Every product of the second company, services included, takes its first rule, so
        // "Atacado MG — Substituição" is tied to no product.
        if (!s.exec(QStringLiteral("UPDATE produto SET codtrib = ? WHERE empresa_cod = ?"),
                    {other.first(), companies.at(1)}))
            return false;
    }
    return true;
}

// Each code table is unique per company on its code, so seeding the same codes twice for a company
// fails. The partial index on produto covers only products whose codtrib is not 0.
const SchemaPart kPart{
    "tributacao",
    40,
    {{
        QStringLiteral(
            "CREATE TABLE cfop (id INTEGER PRIMARY KEY, empresa_cod INTEGER NOT NULL REFERENCES empresa(cod), "
            "codop INTEGER NOT NULL, nome TEXT NOT NULL, UNIQUE (empresa_cod, codop))"),
        QStringLiteral("CREATE TABLE cst_icms (id INTEGER PRIMARY KEY, empresa_cod INTEGER NOT NULL "
                       "REFERENCES empresa(cod), codtrib TEXT NOT NULL, nome TEXT NOT NULL, "
                       "UNIQUE (empresa_cod, codtrib))"),
        QStringLiteral("CREATE TABLE cst_ipi (cod INTEGER PRIMARY KEY, empresa_cod INTEGER NOT NULL "
                       "REFERENCES empresa(cod), id TEXT NOT NULL, nome TEXT NOT NULL, UNIQUE (empresa_cod, id))"),
        // The code is the row's key within its company.
        QStringLiteral("CREATE TABLE cst_piscofins (empresa_cod INTEGER NOT NULL REFERENCES empresa(cod), "
                       "id TEXT NOT NULL, nome TEXT NOT NULL, PRIMARY KEY (empresa_cod, id))"),
        QStringLiteral("CREATE TABLE origem_produto (id INTEGER PRIMARY KEY, empresa_cod INTEGER NOT NULL "
                       "REFERENCES empresa(cod), codigo TEXT NOT NULL, nome TEXT NOT NULL, "
                       "UNIQUE (empresa_cod, codigo))"),
        // Empty CST codes are stored as NULL, however they were sent.
        QStringLiteral(
            "CREATE TABLE tributacao (id INTEGER PRIMARY KEY, empresa_cod INTEGER NOT NULL REFERENCES empresa(cod), "
            "nome TEXT NOT NULL, natop TEXT NOT NULL DEFAULT '', regime INTEGER NOT NULL DEFAULT 0, "
            "tipo INTEGER NOT NULL DEFAULT 0, orig TEXT NOT NULL DEFAULT '0', tribicms TEXT, "
            "tipicms INTEGER NOT NULL DEFAULT 0, icms REAL NOT NULL DEFAULT 0, subicms REAL NOT NULL DEFAULT 0, "
            "bcicms REAL NOT NULL DEFAULT 0, tribicms_st TEXT, tribicms_fs TEXT, cfop INTEGER, cfop_f INTEGER, "
            "cfop_st INTEGER, cfopaut INTEGER NOT NULL DEFAULT 0, cstipi TEXT, ipi REAL NOT NULL DEFAULT 0, "
            "cstpis TEXT, pis REAL NOT NULL DEFAULT 0, cstcofins TEXT, cofins REAL NOT NULL DEFAULT 0, "
            "iss REAL NOT NULL DEFAULT 0, aliq_icms_cte REAL NOT NULL DEFAULT 0, "
            "aliqcupom TEXT NOT NULL DEFAULT '0', vl_fethab REAL NOT NULL DEFAULT 0, "
            "vl_iago REAL NOT NULL DEFAULT 0)"),
        QStringLiteral("CREATE INDEX tributacao_empresa ON tributacao (empresa_cod, nome)"),
        QStringLiteral("CREATE INDEX produto_codtrib ON produto (codtrib) WHERE codtrib <> 0"),
    }},
    &seed,
};
// Namespace-scope object constructed with kPart during static initialisation.
const SchemaRegistration kRegistration(kPart);

} // namespace

} // namespace orvala::server

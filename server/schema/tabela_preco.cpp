// What a price table says beyond its name: its maximum discount, its default
// adjustment (an increase or a decrease, by a percentage or an amount) and
// whether prices go by weight; the payment terms; and each table's
// adjustment rules per payment form and term. The seed gives every company
// the tables Varejo, Atacado, Distribuidor (the former Revenda),
// Funcionários, Promoção and E-commerce, the terms, and 0 to 6 rules per
// table: one table without rules and one rule that holds for any form and
// any term.

#include "server/schemapart.h"

#include <QSqlQuery>

namespace orvala::server {

namespace {

// Term names are matched by exact text when rules look them up, so each term a rule names must be
// listed here with the same spelling and accents.
const char *const kTerms[] = {"À vista", "28 DDL", "30/60/90", "30 DDL", "30/60"};

// One price table's settings, written to the columns kPart adds; the same values decide the factor
// for the prices copied into a newly created table.
struct TableSeed
{
    const char *nome;
    double dscmax;
    double updvlr;
    const char *tipvlr; // "C" increase, "D" decrease
    int tipfnc;         // 1 percentage, 2 amount
    // Stored as 1 or 0.
    bool calcpeso;
    int productStep; // every n-th product priced in some table gets a price here too (0: none)
};

// Position gives the sigla: the n-th entry gets "TAB" followed by n, so Varejo is TAB1 and
// E-commerce TAB6.
const TableSeed kTables[] = {
    {"Varejo", 5, 0, "C", 1, false, 0},           {"Atacado", 10, 8, "D", 1, false, 0},
    {"Distribuidor", 12, 12.5, "D", 1, false, 0}, {"Funcionários", 15, 15, "D", 1, false, 3},
    {"Promoção", 0, 5, "D", 2, false, 5},         {"E-commerce", 3, 4.9, "C", 2, true, 2},
};

// One adjustment rule, attached to the entry of kTables whose name matches `table` exactly; a name
// matching no entry would never be seeded.
struct RuleSeed
{
    const char *table;
    const char *form; // abv of the payment form; nullptr: any form
    const char *term; // nullptr: any term
    const char *tipvlr;
    int tipfnc;
    double updvlr;
    double dscmax;
    bool calcesp;
};

// Rules are inserted grouped by table in kTables order, and within a table in the order listed
// here.
const RuleSeed kRules[] = {
    {"Varejo", "CRD", "30/60/90", "C", 1, 3.5, 0, false},       {"Varejo", "DIN", "À vista", "D", 1, 2, 5, false},
    {"Varejo", nullptr, nullptr, "C", 2, 1.5, 0, true},         {"Atacado", "BOL", "28 DDL", "C", 1, 1.2, 3, false},
    {"Atacado", "BOL", "30/60/90", "C", 1, 2.8, 0, false},      {"Atacado", "PIX", "À vista", "D", 1, 1.5, 5, false},
    {"Atacado", "CRD", nullptr, "C", 1, 4, 0, false},           {"Distribuidor", "BOL", "28 DDL", "C", 1, 1, 2, false},
    {"Distribuidor", "BOL", "30 DDL", "C", 1, 1.5, 2, false},   {"Distribuidor", "BOL", "30/60", "C", 1, 2.5, 0, false},
    {"Distribuidor", "BOL", "30/60/90", "C", 1, 3.5, 0, false}, {"Distribuidor", "TED", "À vista", "D", 1, 2, 4, false},
    {"Distribuidor", "CHQ", "30 DDL", "C", 2, 12.9, 0, true},   {"Promoção", "PIX", "À vista", "D", 2, 2, 0, false},
    {"Promoção", "DIN", nullptr, "D", 2, 1, 0, false},          {"E-commerce", "PIX", "À vista", "D", 1, 5, 0, false},
    {"E-commerce", "CRD", "30/60/90", "C", 1, 6.9, 0, false},   {"E-commerce", nullptr, "30/60", "C", 2, 3.9, 0, true},
};

// For each of companies 1 to 3: terms, the Revenda rename, then for each table a lookup or
// creation, its settings and its rules; the rename must run before the lookups so an existing
// Revenda is found as Distribuidor instead of a second table being created.
bool seed(SeedContext &s)
{
    // Terms are inserted without checking for existing ones.
    SeedStatement term(s, QStringLiteral("INSERT INTO prazo_pagamento (empresa_cod, nome) VALUES (?, ?)"));
    SeedStatement findTable(s, QStringLiteral("SELECT cod FROM tabela_preco WHERE empresa_cod = ? AND nome = ?"));
    SeedStatement newTable(s, QStringLiteral("INSERT INTO tabela_preco (empresa_cod, nome) VALUES (?, ?)"));
    SeedStatement setTable(s, QStringLiteral("UPDATE tabela_preco SET dscmax = ?, updvlr = ?, tipvlr = ?, tipfnc = ?, "
                                             "calcpeso = ?, sigla = ? WHERE cod = ?"));
    // Copies base prices (codtbprc NULL) into the new table for products whose code is a multiple
    // of the step and that already have a price in some table, multiplying the price by the factor
    // and rounding to two decimals; costs and markup are copied unchanged.
    SeedStatement prices(
        s, QStringLiteral(
               "INSERT INTO produto_preco (empresa_cod, codprd, codtbprc, vlrcustounit, vlrcustoliquido, "
               "marckp, vlrprc) SELECT empresa_cod, codprd, ?, vlrcustounit, vlrcustoliquido, marckp, "
               "ROUND(vlrprc * ?, 2) FROM produto_preco WHERE empresa_cod = ? AND codtbprc IS NULL "
               "AND codprd % ? = 0 AND codprd IN (SELECT codprd FROM produto_preco WHERE codtbprc IS NOT NULL)"));
    // MIN yields one row even when no form has that abv; its value is then NULL and the rule is
    // stored without a form.
    SeedStatement form(s, QStringLiteral("SELECT MIN(id) FROM forma_pagamento WHERE empresa_cod = ? AND abv = ?"));
    SeedStatement termOf(s, QStringLiteral("SELECT cod FROM prazo_pagamento WHERE empresa_cod = ? AND nome = ?"));
    SeedStatement rule(s, QStringLiteral("INSERT INTO tabela_preco_formula (empresa_cod, codtbprc, idfrmpgto, "
                                         "codprzpgto, tipvlr, tipfnc, updvlr, dscmax, calcesp) "
                                         "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));

    for (int empresa = 1; empresa <= 3; ++empresa) {
        for (const char *t : kTerms) {
            if (!term.run({empresa, QString::fromUtf8(t)}))
                return false;
        }
        // Renaming first lets the lookup below find the old table, which then keeps its cod and
        // prices and only has its settings rewritten.
        if (!s.exec(QStringLiteral("UPDATE tabela_preco SET nome = 'Distribuidor' WHERE empresa_cod = ? "
                                   "AND nome = 'Revenda'"),
                    {empresa}))
            return false;
        // Counts from 1, so the first table's sigla is TAB1.
        int index = 0;
        for (const TableSeed &t : kTables) {
            ++index;
            const QString nome = QString::fromUtf8(t.nome);
            if (!findTable.run({empresa, nome}))
                return false;
            // A cod of 0 is taken as "no such table"; only then is one created and prices copied
            // into it.
            qint64 cod = findTable.firstValue().toLongLong();
            if (cod == 0) {
                if (!newTable.run({empresa, nome}))
                    return false;
                cod = newTable.lastId();
                // "C" raises and "D" lowers; a percentage uses updvlr/100, an amount a fixed 2%.
                // Funcionários (D, 15%) gives 1 − 0.15 = 0.85, Promoção (D, amount) 0.98,
                // E-commerce (C, amount) 1.02.
                const double factor = 1 + (t.tipvlr[0] == 'C' ? 1 : -1) * (t.tipfnc == 1 ? t.updvlr / 100 : 0.02);
                // Tables with step 0 get no copied prices.
                if (t.productStep > 0 && !prices.run({cod, factor, empresa, t.productStep}))
                    return false;
            }
            // Runs for tables that already existed too, so they also end with the seed's settings.
            if (!setTable.run({t.dscmax, t.updvlr, QString::fromLatin1(t.tipvlr), t.tipfnc, t.calcpeso ? 1 : 0,
                               QStringLiteral("TAB%1").arg(index), cod}))
                return false;
            // Scans all of kRules for each table, keeping those whose table name matches.
            for (const RuleSeed &r : kRules) {
                if (qstrcmp(r.table, t.nome) != 0)
                    continue;
                // Left null when the rule names no form, and then bound as NULL; termId below
                // works the same way for terms.
                QVariant formId;
                if (r.form) {
                    if (!form.run({empresa, QString::fromLatin1(r.form)}))
                        return false;
                    formId = form.firstValue();
                }
                QVariant termId;
                if (r.term) {
                    // Terms are looked up by name within the company, so only terms inserted above
                    // for that company can match.
                    if (!termOf.run({empresa, QString::fromUtf8(r.term)}))
                        return false;
                    termId = termOf.firstValue();
                }
                if (!rule.run({empresa, cod, formId, termId, QString::fromLatin1(r.tipvlr), r.tipfnc, r.updvlr,
                               r.dscmax, r.calcesp ? 1 : 0}))
                    return false;
            }
        }
    }
    return true;
}

// The ALTER statements give rows that already exist default settings (no discount, no adjustment,
// increase by percentage, no weight pricing, empty sigla) until the seed sets the six named
// tables.
const SchemaPart kPart{
    "tabela_preco",
    62,
    {{
        QStringLiteral("ALTER TABLE tabela_preco ADD COLUMN dscmax REAL NOT NULL DEFAULT 0"),
        QStringLiteral("ALTER TABLE tabela_preco ADD COLUMN updvlr REAL NOT NULL DEFAULT 0"),
        QStringLiteral("ALTER TABLE tabela_preco ADD COLUMN tipvlr TEXT NOT NULL DEFAULT 'C'"),
        QStringLiteral("ALTER TABLE tabela_preco ADD COLUMN tipfnc INTEGER NOT NULL DEFAULT 1"),
        QStringLiteral("ALTER TABLE tabela_preco ADD COLUMN calcpeso INTEGER NOT NULL DEFAULT 0"),
        QStringLiteral("ALTER TABLE tabela_preco ADD COLUMN sigla TEXT NOT NULL DEFAULT ''"),
        QStringLiteral("CREATE TABLE prazo_pagamento (cod INTEGER PRIMARY KEY, empresa_cod INTEGER NOT NULL "
                       "REFERENCES empresa(cod), nome TEXT NOT NULL)"),
        // tipvlr: C increase, D decrease; tipfnc: 1 percentage, 2 amount. No
        // form or no term: the rule holds for any.
        QStringLiteral("CREATE TABLE tabela_preco_formula (id INTEGER PRIMARY KEY, empresa_cod INTEGER NOT NULL "
                       "REFERENCES empresa(cod), codtbprc INTEGER NOT NULL REFERENCES tabela_preco(cod), "
                       "idfrmpgto INTEGER REFERENCES forma_pagamento(id), "
                       "codprzpgto INTEGER REFERENCES prazo_pagamento(cod), tipvlr TEXT NOT NULL DEFAULT 'C', "
                       "tipfnc INTEGER NOT NULL DEFAULT 1, updvlr REAL NOT NULL DEFAULT 0, "
                       "dscmax REAL NOT NULL DEFAULT 0, calcesp INTEGER NOT NULL DEFAULT 0)"),
        QStringLiteral("CREATE INDEX tabela_preco_formula_tabela ON tabela_preco_formula (codtbprc)"),
        QStringLiteral("CREATE INDEX produto_preco_tabela_cod ON produto_preco (codtbprc)"),
    }},
    &seed,
};
// Namespace-scope object constructed with kPart during static initialisation.
const SchemaRegistration kRegistration(kPart);

} // namespace

} // namespace orvala::server

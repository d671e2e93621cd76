// What the sales settings choose from and keep beyond the first version of
// the parameters: the sale types, the minimum order and the NF-e's standard
// remark; and each company's defaults pointing at its own tables, terms,
// forms, locations, sale types and CFOP.

#include "server/schemapart.h"

namespace orvala::server {

namespace {

// Seeds five sale types for each of companies 1 to 3, then fills the defaults of companies 1 and 2
// in their parametros_venda rows. The update finds each reference by name, or by sigla or codop,
// in another table. A MIN subquery wrapped in COALESCE stores 0 instead of NULL when nothing
// matches, and picks the lowest code when several rows match. It relies on the tipo_venda rows
// inserted just before it and on a parametros_venda row already existing for each company. kPart
// also adds the vlrminped and obsnfe columns and creates tipo_venda.
struct SaleType
{
    const char *nome;
    const char *sigla;
};

// The update looks up the BAL and PDV siglas as the default sale types for orders and for the
// register.
const SaleType kSaleTypes[] = {
    {"Venda Balcão", "BAL"},    {"Venda Externa", "EXT"}, {"Entrega", "ENT"},
    {"Frente de Caixa", "PDV"}, {"E-commerce", "WEB"},
};

bool seed(SeedContext &s)
{
    // Each company gets its own copy of the five types, so the codes differ between companies.
    SeedStatement type(s, QStringLiteral("INSERT INTO tipo_venda (empresa_cod, nome, sigla) VALUES (?, ?, ?)"));
    for (int empresa = 1; empresa <= 3; ++empresa) {
        for (const SaleType &t : kSaleTypes) {
            if (!type.run({empresa, QString::fromUtf8(t.nome), QString::fromLatin1(t.sigla)}))
                return false;
        }
    }
    // Companies 1 and 2 have their defaults chosen; company 3 has none yet.
    struct Defaults
    {
        int empresa;
        const char *table;
        const char *location;
        const char *form;
        const char *term;
        double minimum;
        const char *remark;
        const char *folder;
    };
    const Defaults companies[] = {
        {1, "Varejo", "Loja Matriz", "DIN", "À vista", 50,
         "Documento emitido por empresa optante pelo Simples Nacional.", "C:\\Orvala\\XML\\NFe"},
        {2, "Atacado", "Depósito Central", "BOL", "28 DDL", 300, "", ""},
    };
    // An UPDATE with no matching company row changes nothing and still succeeds, so that case is
    // not reported.
    SeedStatement update(
        s, QStringLiteral(
               "UPDATE parametros_venda SET "
               "idtbprc = COALESCE((SELECT MIN(cod) FROM tabela_preco WHERE empresa_cod = ? AND nome = ?), 0), "
               "idlcstq = COALESCE((SELECT MIN(cod) FROM local_estoque WHERE empresa_cod = ? AND nome = ?), 0), "
               "idtipvnd = COALESCE((SELECT MIN(cod) FROM tipo_venda WHERE empresa_cod = ? AND sigla = 'BAL'), 0), "
               "idtipvndpdv = COALESCE((SELECT MIN(cod) FROM tipo_venda WHERE empresa_cod = ? AND sigla = 'PDV'), 0), "
               "idfrmpgto = COALESCE((SELECT MIN(id) FROM forma_pagamento WHERE empresa_cod = ? AND abv = ?), 0), "
               "codprzpgto = COALESCE((SELECT MIN(cod) FROM prazo_pagamento WHERE empresa_cod = ? AND nome = ?), 0), "
               "idcfop = COALESCE((SELECT MIN(id) FROM cfop WHERE empresa_cod = ? AND codop = 5102), 0), "
               "vlrminped = ?, obsnfe = ?, lcslvxml = ? WHERE empresa_cod = ?"));
    for (const Defaults &d : companies) {
        const int e = d.empresa;
        // The values are bound in placeholder order, with the company code repeated for every
        // subquery that filters by it, including the BAL, PDV and cfop ones that take no name;
        // that makes 15 values.
        if (!update.run({e, QString::fromUtf8(d.table), e, QString::fromUtf8(d.location), e, e, e,
                         QString::fromLatin1(d.form), e, QString::fromUtf8(d.term), e, d.minimum,
                         QString::fromUtf8(d.remark), QString::fromUtf8(d.folder), e}))
            return false;
    }
    return true;
}

const SchemaPart kPart{
    "parametros_config",
    66,
    {{
        QStringLiteral("ALTER TABLE parametros_venda ADD COLUMN vlrminped REAL NOT NULL DEFAULT 0"),
        QStringLiteral("ALTER TABLE parametros_venda ADD COLUMN obsnfe TEXT NOT NULL DEFAULT ''"),
        QStringLiteral("CREATE TABLE tipo_venda (cod INTEGER PRIMARY KEY, empresa_cod INTEGER NOT NULL "
                       "REFERENCES empresa(cod), nome TEXT NOT NULL, sigla TEXT NOT NULL DEFAULT '')"),
    }},
    &seed,
};
const SchemaRegistration kRegistration(kPart);

} // namespace

} // namespace orvala::server

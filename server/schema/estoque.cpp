// The product catalogue of each company and its stock movements. The
// movements of sales and purchases are written by their own parts; the
// "inventario" part closes the books: opening balances and adjustments, and
// the current stock of every product as the sum of its movements.

#include "server/schemapart.h"

#include <cmath>

namespace orvala::server {

namespace {

// One catalogue line, seeded once per company and variant: nome and categoria are read as UTF-8
// and unidade as Latin-1, and custo is the base cost in currency units, before the variant's
// markup and the random jitter.
struct ProductSeed
{
    const char *nome;
    const char *categoria;
    const char *unidade;
    double custo;
};

// Forty lines in all (nine Mercearia, five each of Laticínios, Bebidas, Limpeza and Higiene, three
// Padaria, four each of Congelados and Utilidades), so a company with three variants gets 120
// products and one with two gets 80.
const ProductSeed kProducts[] = {
    {"Arroz Tipo 1 5kg", "Mercearia", "UN", 19.90},
    {"Feijão Carioca 1kg", "Mercearia", "UN", 6.40},
    {"Açúcar Cristal 5kg", "Mercearia", "UN", 17.20},
    {"Café Torrado e Moído 500g", "Mercearia", "UN", 14.80},
    {"Óleo de Soja 900ml", "Mercearia", "UN", 6.90},
    {"Macarrão Espaguete 500g", "Mercearia", "UN", 3.70},
    {"Farinha de Trigo 1kg", "Mercearia", "UN", 4.60},
    {"Sal Refinado 1kg", "Mercearia", "UN", 1.90},
    {"Molho de Tomate 340g", "Mercearia", "UN", 2.40},
    {"Leite UHT Integral 1L", "Laticínios", "UN", 4.30},
    {"Queijo Muçarela kg", "Laticínios", "KG", 32.50},
    {"Manteiga com Sal 200g", "Laticínios", "UN", 9.80},
    {"Iogurte Natural 170g", "Laticínios", "UN", 2.20},
    {"Requeijão Cremoso 200g", "Laticínios", "UN", 6.10},
    {"Refrigerante Cola 2L", "Bebidas", "UN", 6.80},
    {"Água Mineral 500ml", "Bebidas", "UN", 0.95},
    {"Suco de Laranja 1L", "Bebidas", "UN", 7.40},
    {"Cerveja Lata 350ml", "Bebidas", "UN", 2.90},
    {"Energético 250ml", "Bebidas", "UN", 5.20},
    {"Detergente Líquido 500ml", "Limpeza", "UN", 2.10},
    {"Sabão em Pó 1kg", "Limpeza", "UN", 11.90},
    {"Água Sanitária 2L", "Limpeza", "UN", 5.30},
    {"Desinfetante 2L", "Limpeza", "UN", 8.70},
    {"Esponja Multiuso c/3", "Limpeza", "PC", 3.60},
    {"Papel Higiênico 12 rolos", "Higiene", "PC", 17.90},
    {"Sabonete 90g", "Higiene", "UN", 1.80},
    {"Creme Dental 90g", "Higiene", "UN", 3.90},
    {"Shampoo 350ml", "Higiene", "UN", 12.40},
    {"Desodorante Aerossol 150ml", "Higiene", "UN", 11.20},
    {"Biscoito Recheado 140g", "Padaria", "UN", 2.60},
    {"Pão de Forma 500g", "Padaria", "UN", 6.90},
    {"Bolo Pronto 300g", "Padaria", "UN", 8.20},
    {"Frango Congelado kg", "Congelados", "KG", 11.50},
    {"Hambúrguer Bovino c/12", "Congelados", "CX", 18.90},
    {"Batata Pré-frita 2kg", "Congelados", "PC", 21.40},
    {"Sorvete 2L", "Congelados", "UN", 16.90},
    {"Saco de Lixo 100L c/10", "Utilidades", "PC", 7.80},
    {"Copo Descartável 200ml c/100", "Utilidades", "PC", 4.90},
    {"Guardanapo de Papel c/50", "Utilidades", "PC", 2.30},
    {"Papel Toalha c/2", "Utilidades", "PC", 5.10},
};

// EAN-13 of a 12-digit body.
QString ean13(const QString &body)
{
    // Weights alternate 1 and 3 from the left, and the outer % 10 turns a remainder of 0 into a
    // check digit of 0 instead of 10; e.g. body 789110000097 gives 7+24+9+3+1+0+0+0+0+0+9+21 = 74,
    // so the check digit is (10 - 4) % 10 = 6 and the code is 7891100000976.
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += body.at(i).digitValue() * (i % 2 ? 3 : 1);
    return body + QChar(u'0' + (10 - sum % 10) % 10);
}

// Inserts the catalogue of companies 1 to 3, and the estoque column is left at its default of 0,
// so stock only comes from movements written by other parts.
bool seed(SeedContext &s)
{
    // A fixed seed, so every new database draws the same sequence of costs, prices, bar codes and
    // flags.
    SeedRandom rng(20240715);
    // Prepared once and run for each product, with its ten values bound in column order.
    SeedStatement product(s, QStringLiteral("INSERT INTO produto (empresa_cod, codprod, codbrras, nome, categoria, "
                                            "unidade, custo, preco, estoque_minimo, "
                                            "ativo) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    // Indexed by the variant v: v = 0 keeps the plain name, and v = 1 and 2 append a suffix, so
    // the same line yields up to three differently named products.
    const QString brands[] = {QString(), QStringLiteral(" Premium"), QStringLiteral(" Econômico")};
    const int variants[] = {3, 2, 2}; // company 1: 120 products, 2 and 3: 80
    for (int empresa = 1; empresa <= 3; ++empresa) {
        // The serial restarts for each company; codprod only has to be unique within (empresa_cod,
        // codprod), so P00001 exists once in each company.
        int serial = 0;
        for (int v = 0; v < variants[empresa - 1]; ++v) {
            for (const ProductSeed &p : kProducts) {
                ++serial;
                // Each variant adds 18% to the base cost, then a factor of 0.95 to 1.05, rounded
                // to cents; e.g. Arroz 19.90 at v = 1 with a draw of 5 gives 19.90 × 1.18 × 1.00 =
                // 23.482, so 23.48.
                const double custo =
                    std::round(p.custo * (1.0 + v * 0.18) * (0.95 + rng.between(0, 10) / 100.0) * 100) / 100;
                // The price is the rounded cost times 1.25 to 1.55; e.g. 23.48 with a draw of 0
                // gives 29.35.
                const double preco = std::round(custo * (1.25 + rng.between(0, 30) / 100.0) * 100) / 100;
                // A few products are sold without a bar code.
                const QString barcode =
                    rng.between(0, 9) == 0
                        ? QString()
                        : ean13(QStringLiteral("789%1%2").arg(empresa).arg(10000000 + serial * 97, 8, 10, QChar(u'0')));
                // Braced-list arguments are evaluated left to right, so the draws for
                // estoque_minimo (5 to 30) and ativo follow the cost, price and bar-code draws in
                // a fixed order; ativo is 0 only when between(0, 40) returns 0. The bar-code body
                // is 789, the one-digit company and 10000000 + serial × 97 padded to 8 digits:
                // serial 120 gives 10011640, so the body always has the 12 digits ean13 reads.
                if (!product.run({empresa, QStringLiteral("P%1").arg(serial, 5, 10, QChar(u'0')), barcode,
                                  QString(QString::fromUtf8(p.nome) + brands[v]), QString::fromUtf8(p.categoria),
                                  QString::fromLatin1(p.unidade), custo, preco, rng.between(5, 30),
                                  rng.between(0, 40) ? 1 : 0}))
                    return false;
            }
        }
    }
    // Any failed insert has already returned false, so reaching here means the whole catalogue was
    // written.
    return true;
}

// The first list creates the product and movement tables; the second extends both tables with the
// full record's columns, two partial indexes and virtual columns derived from tipo and origem, so
// qtdent and qtdesda never have to be written.
const SchemaPart kPart{
    "estoque",
    12,
    {{
         QStringLiteral(
             "CREATE TABLE produto (cod INTEGER PRIMARY KEY, empresa_cod INTEGER NOT NULL REFERENCES empresa(cod), "
             "codprod TEXT NOT NULL, codbrras TEXT NOT NULL DEFAULT '', nome TEXT NOT NULL, "
             "categoria TEXT NOT NULL DEFAULT '', unidade TEXT NOT NULL DEFAULT 'UN', custo REAL NOT NULL DEFAULT 0, "
             "preco REAL NOT NULL DEFAULT 0, estoque REAL NOT NULL DEFAULT 0, estoque_minimo REAL NOT NULL DEFAULT 0, "
             "ativo INTEGER NOT NULL DEFAULT 1, UNIQUE (empresa_cod, codprod))"),
         QStringLiteral("CREATE INDEX produto_empresa_nome ON produto (empresa_cod, nome)"),
         // tipo: E entrada, S saída. origem: VENDA, COMPRA, SALDO (opening
         // balance), AJUSTE.
         QStringLiteral("CREATE TABLE estoque_movimento (cod INTEGER PRIMARY KEY, empresa_cod INTEGER NOT NULL "
                        "REFERENCES empresa(cod), "
                        "produto_cod INTEGER NOT NULL REFERENCES produto(cod), data TEXT NOT NULL, "
                        "tipo TEXT NOT NULL CHECK (tipo IN ('E', 'S')), qtde REAL NOT NULL, custo_unit REAL NOT NULL, "
                        "origem TEXT NOT NULL, origem_cod INTEGER)"),
         QStringLiteral("CREATE INDEX estoque_movimento_empresa_data ON estoque_movimento (empresa_cod, data)"),
         QStringLiteral("CREATE INDEX estoque_movimento_produto ON estoque_movimento (produto_cod, data)"),
     },
     // The full product record of the catalogue, and movements that know
     // their location and type. `ativo`, `preco`, `custo` and
     // `estoque_minimo` are the record's staprod, vlrvnd, vlrcustounit and
     // estmin; `unidade` and `categoria` keep the names of codund and
     // codctaprd for the readers of the first version; `estoque` is a cache
     // of the sum of the owning company's movements.
     {
         QStringLiteral("ALTER TABLE produto ADD COLUMN tipitns TEXT NOT NULL DEFAULT 'P'"),
         QStringLiteral("ALTER TABLE produto ADD COLUMN codint TEXT NOT NULL DEFAULT ''"),
         QStringLiteral("ALTER TABLE produto ADD COLUMN numprodfab TEXT NOT NULL DEFAULT ''"),
         QStringLiteral("ALTER TABLE produto ADD COLUMN codund INTEGER NOT NULL DEFAULT 0"),
         QStringLiteral("ALTER TABLE produto ADD COLUMN codundent INTEGER NOT NULL DEFAULT 0"),
         QStringLiteral("ALTER TABLE produto ADD COLUMN codctaprd INTEGER NOT NULL DEFAULT 0"),
         QStringLiteral("ALTER TABLE produto ADD COLUMN codfbrcant INTEGER NOT NULL DEFAULT 0"),
         QStringLiteral("ALTER TABLE produto ADD COLUMN codtrib INTEGER NOT NULL DEFAULT 0"),
         QStringLiteral("ALTER TABLE produto ADD COLUMN obs TEXT NOT NULL DEFAULT ''"),
         QStringLiteral("ALTER TABLE produto ADD COLUMN localz TEXT NOT NULL DEFAULT ''"),
         QStringLiteral("ALTER TABLE produto ADD COLUMN modelo TEXT NOT NULL DEFAULT ''"),
         QStringLiteral("ALTER TABLE produto ADD COLUMN abnt TEXT NOT NULL DEFAULT ''"),
         QStringLiteral("ALTER TABLE produto ADD COLUMN multemp TEXT NOT NULL DEFAULT 'F'"),
         QStringLiteral("ALTER TABLE produto ADD COLUMN vlrmaxdesc REAL NOT NULL DEFAULT 0"),
         QStringLiteral("ALTER TABLE produto ADD COLUMN trvvlrvnd INTEGER NOT NULL DEFAULT 0"),
         QStringLiteral("ALTER TABLE produto ADD COLUMN undcnv REAL NOT NULL DEFAULT 1"),
         QStringLiteral("ALTER TABLE produto ADD COLUMN ncm TEXT NOT NULL DEFAULT ''"),
         QStringLiteral("ALTER TABLE produto ADD COLUMN cest TEXT NOT NULL DEFAULT ''"),
         QStringLiteral("ALTER TABLE produto ADD COLUMN aliqnfse REAL NOT NULL DEFAULT 0"),
         QStringLiteral("ALTER TABLE produto ADD COLUMN codnfse TEXT NOT NULL DEFAULT ''"),
         QStringLiteral("ALTER TABLE produto ADD COLUMN cbenef TEXT NOT NULL DEFAULT ''"),
         QStringLiteral("ALTER TABLE produto ADD COLUMN stactrlsldo INTEGER NOT NULL DEFAULT 0"),
         QStringLiteral("ALTER TABLE produto ADD COLUMN lotectrl INTEGER NOT NULL DEFAULT 0"),
         QStringLiteral("ALTER TABLE produto ADD COLUMN ctrlstq INTEGER NOT NULL DEFAULT 1"),
         QStringLiteral("ALTER TABLE produto ADD COLUMN stqngtv TEXT NOT NULL DEFAULT 'N'"),
         QStringLiteral("ALTER TABLE produto ADD COLUMN calcpeso INTEGER NOT NULL DEFAULT 0"),
         QStringLiteral("ALTER TABLE produto ADD COLUMN calcst INTEGER NOT NULL DEFAULT 0"),
         QStringLiteral("ALTER TABLE produto ADD COLUMN peso REAL NOT NULL DEFAULT 0"),
         QStringLiteral("ALTER TABLE produto ADD COLUMN img TEXT NOT NULL DEFAULT ''"),
         QStringLiteral("CREATE INDEX produto_codbrras ON produto (codbrras) WHERE codbrras <> ''"),
         QStringLiteral("CREATE INDEX produto_multemp ON produto (multemp) WHERE multemp = 'T'"),
         // Sales exits carry their order in `codvnd`; entries and exits as
         // two quantities.
         QStringLiteral("ALTER TABLE estoque_movimento ADD COLUMN codlcstq INTEGER"),
         QStringLiteral("ALTER TABLE estoque_movimento ADD COLUMN codtpmv INTEGER"),
         QStringLiteral("ALTER TABLE estoque_movimento ADD COLUMN histcmp TEXT NOT NULL DEFAULT ''"),
         QStringLiteral("ALTER TABLE estoque_movimento ADD COLUMN qtdent REAL GENERATED ALWAYS AS "
                        "(CASE WHEN tipo = 'E' THEN qtde ELSE 0 END) VIRTUAL"),
         QStringLiteral("ALTER TABLE estoque_movimento ADD COLUMN qtdesda REAL GENERATED ALWAYS AS "
                        "(CASE WHEN tipo = 'S' THEN qtde ELSE 0 END) VIRTUAL"),
         QStringLiteral("ALTER TABLE estoque_movimento ADD COLUMN codvnd INTEGER GENERATED ALWAYS AS "
                        "(CASE WHEN origem = 'VENDA' THEN origem_cod END) VIRTUAL"),
         QStringLiteral("CREATE INDEX estoque_movimento_local ON estoque_movimento (empresa_cod, codlcstq)"),
         QStringLiteral("CREATE INDEX estoque_movimento_tipo ON estoque_movimento (empresa_cod, codtpmv)"),
     }},
    &seed,
};
// A namespace-scope object, so it is constructed during static initialization with kPart.
const SchemaRegistration kRegistration(kPart);

} // namespace

} // namespace orvala::server

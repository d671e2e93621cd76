// The look-up lists of the product catalogue (units, categories,
// manufacturers), the stock locations and movement types, the price tables
// and the products' prices, per company; and the catalogue itself grown to
// its full record: company 1 gets some six hundred products (inactive ones,
// services, products without a barcode, photos, a very long name), every
// product a default price and about a third of them table prices.
//
// Movements written by other parts (sales, purchases, the closing of the
// books) name no location or type: a trigger puts them at the company's
// main location (the lowest `cod`) under the type of their origin, and every
// movement keeps `produto.estoque` in step in the same transaction.

#include "server/schemapart.h"

#include <QBuffer>
#include <QHash>
#include <QImage>
#include <QSqlQuery>

#include <cmath>

namespace orvala::server {

namespace {

struct Named
{
    const char *nome;
    const char *descricao;
};

// Ten units, inserted for every company. Every unit named by kExtraBases and the "HR" of the
// services is in this list, so seedRecords finds a codund for each of them. A product whose unit
// is missing here gets 0, because QHash::value returns 0 for an unknown key.
const Named kUnits[] = {
    {"UN", "Unidade"}, {"KG", "Quilograma"}, {"PC", "Peça"},  {"CX", "Caixa"}, {"LT", "Litro"},
    {"MT", "Metro"},   {"PCT", "Pacote"},    {"DZ", "Dúzia"}, {"FD", "Fardo"}, {"HR", "Hora"},
};

// Twenty makers, inserted for every company. seedRecords picks one of them at random for each
// product that is not a service.
const char *const kManufacturers[] = {
    "Alvorada Alimentos", "Bom Grão",          "Campo Verde", "Cristal do Sul",    "Delícias da Serra",
    "Estrela Laticínios", "Fazenda Boa Vista", "Gota Pura",   "Horizonte Bebidas", "Ipê Higiene",
    "Jequitibá Limpeza",  "Lume Utilidades",   "Mar Azul",    "Nobre Sabor",       "Ouro Fino",
    "Pampa Carnes",       "Quero-Quero",       "Rio Claro",   "Sabiá Papelaria",   "Tropical Sucos",
};

// Inserted in this order, so "Depósito Central" gets the company's lowest location cod. That makes
// it the main location that the movement trigger and the final UPDATE in seed() give to movements
// that name none.
const char *const kLocations[] = {"Depósito Central", "Loja Matriz", "Loja Centro", "Avarias", "Em Trânsito"};

// The names "Compra", "Venda", "Saldo Inicial" and "Ajuste de Inventário" must match the text
// produced by kTypeOfOrigin and by the UPDATE in seed(). If one is renamed, the subquery finds no
// row, MIN returns NULL, and codtpmv stays NULL for that origin.
const char *const kMovementTypes[] = {
    "Compra",
    "Venda",
    "Ajuste de Inventário",
    "Saldo Inicial",
    "Devolução de Cliente",
    "Devolução a Fornecedor",
    "Transferência",
    "Perda / Avaria",
};

// seedRecords sorts the tables by cod and prices them by position: index 0 at the full price,
// index 1 at 0.92 and any later index at 0.88. Because of the insertion order, Varejo, Atacado and
// Revenda get those factors in turn.
const char *const kPriceTables[] = {"Varejo", "Atacado", "Revenda"};

// Company 1's extra products: each base in each variant.
struct ExtraBase
{
    const char *nome;
    const char *categoria;
    const char *unidade;
    // Base cost, later varied between 0.90 and 1.30 times and rounded to cents.
    double custo;
};

// Forty bases. With the twelve variants that gives at most 480 distinct regular product names.
const ExtraBase kExtraBases[] = {
    {"Caneta Esferográfica", "Papelaria", "UN", 1.20},
    {"Caderno Universitário", "Papelaria", "UN", 14.50},
    {"Lápis Grafite", "Papelaria", "DZ", 9.80},
    {"Borracha Branca", "Papelaria", "UN", 0.90},
    {"Papel Sulfite A4", "Papelaria", "PCT", 22.40},
    {"Cola Branca 90g", "Papelaria", "UN", 3.10},
    {"Tomate Italiano", "Hortifrúti", "KG", 5.60},
    {"Banana Prata", "Hortifrúti", "KG", 4.20},
    {"Batata Inglesa", "Hortifrúti", "KG", 3.90},
    {"Cebola Roxa", "Hortifrúti", "KG", 4.80},
    {"Alface Crespa", "Hortifrúti", "UN", 2.10},
    {"Maçã Gala", "Hortifrúti", "KG", 7.90},
    {"Ração para Cães 15kg", "Pet Shop", "PC", 89.00},
    {"Ração para Gatos 3kg", "Pet Shop", "PC", 34.00},
    {"Areia Sanitária 4kg", "Pet Shop", "PC", 12.60},
    {"Petisco Canino", "Pet Shop", "PCT", 8.40},
    {"Parafuso Philips 4x40", "Ferragens", "CX", 11.30},
    {"Prego 17x27", "Ferragens", "KG", 16.80},
    {"Fita Isolante 20m", "Ferragens", "UN", 5.40},
    {"Lâmpada LED 9W", "Ferragens", "UN", 7.90},
    {"Tomada 10A", "Ferragens", "UN", 6.20},
    {"Cabo Flexível 2,5mm", "Ferragens", "MT", 2.30},
    {"Biscoito de Polvilho", "Padaria", "PCT", 4.40},
    {"Torrada Integral", "Padaria", "PCT", 5.70},
    {"Granola 1kg", "Mercearia", "PCT", 18.90},
    {"Aveia em Flocos", "Mercearia", "PCT", 6.30},
    {"Azeite Extra Virgem 500ml", "Mercearia", "UN", 29.90},
    {"Vinagre de Maçã", "Mercearia", "UN", 4.10},
    {"Chá Mate 250g", "Bebidas", "UN", 7.20},
    {"Água de Coco 1L", "Bebidas", "UN", 8.60},
    {"Kombucha 300ml", "Bebidas", "UN", 9.90},
    {"Isotônico 500ml", "Bebidas", "UN", 4.70},
    {"Amaciante 2L", "Limpeza", "UN", 13.40},
    {"Limpa Vidros 500ml", "Limpeza", "UN", 7.60},
    {"Lustra Móveis 200ml", "Limpeza", "UN", 6.90},
    {"Fio Dental 50m", "Higiene", "UN", 5.80},
    {"Condicionador 350ml", "Higiene", "UN", 13.20},
    {"Protetor Solar FPS 50", "Higiene", "UN", 39.90},
    {"Pizza Congelada", "Congelados", "UN", 15.40},
    {"Lasanha Congelada 600g", "Congelados", "UN", 17.80},
};

// Variants form the outer loop, so the first forty extra products are all "Tradicional", the next
// forty "Light", and so on.
const char *const kVariants[] = {"Tradicional", "Light", "Zero", "Integral", "Orgânico", "Família",
                                 "Mini",        "Max",   "Plus", "Clássico", "Especial", "Gourmet"};

// Ten services; their count is the 10 subtracted in seedExtraProducts' regular.
const char *const kServices[] = {
    "Instalação de Equipamento",
    "Manutenção Preventiva",
    "Entrega Expressa",
    "Montagem de Móveis",
    "Consultoria Técnica",
    "Limpeza de Reservatório",
    "Reparo Elétrico",
    "Treinamento de Equipe",
    "Frete Dedicado",
    "Visita Técnica",
};

// EAN-13 of a 12-digit body.
QString ean13(const QString &body)
{
    // Weights the twelve digits from the left as 1, 3, 1, 3 and so on, and appends the digit that
    // brings the sum up to a multiple of ten. The outer % 10 turns a would-be 10 into 0. Example:
    // body 789420000007 gives 7+24+9+12+2+0+0+0+0+0+0+21 = 75, so the check digit is 5 and the
    // code is 7894200000075. The body is expected to hold twelve decimal digits.
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += body.at(i).digitValue() * (i % 2 ? 3 : 1);
    return body + QChar(u'0' + (10 - sum % 10) % 10);
}

double round2(double v)
{
    // Rounds to cents, half away from zero: 1.234 becomes 123.4, then 123, then 1.23.
    return std::round(v * 100) / 100;
}

// A small product photo: a coloured gradient with a lighter disc, as a JPEG
// data URL.
QString photo(int seed)
{
    QImage image(160, 160, QImage::Format_RGB32);
    // Each channel base falls in 60..219 and depends only on seed, so the same serial always gives
    // the same picture. Example: seed 3 gives r=219, g=191, b=153.
    const int r = 60 + (seed * 53) % 160;
    const int g = 60 + (seed * 97) % 160;
    const int b = 60 + (seed * 31) % 160;
    for (int y = 0; y < image.height(); ++y) {
        // Format_RGB32 stores one 32-bit QRgb per pixel, so a scan line can be written as an array
        // of QRgb.
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int dx = x - 80;
            const int dy = y - 80;
            // A disc of radius 45 centred at (80, 80) gets the base colour raised by 70 and capped
            // at 255; the rest darkens by y/4, from 0 at the top to 39 at the bottom.
            const bool disc = dx * dx + dy * dy < 45 * 45;
            const int shade = y / 4;
            line[x] = disc ? qRgb(std::min(255, r + 70), std::min(255, g + 70), std::min(255, b + 70))
                           : qRgb(std::max(0, r - shade), std::max(0, g - shade), std::max(0, b - shade));
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Quality 82. A failed encode returns an empty string, and that empty string is then stored as
    // the product's img.
    if (!image.save(&buffer, "JPEG", 82))
        return {};
    return QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(bytes.toBase64());
}

QString codePrefix(const QString &category)
{
    QString letters;
    // Decomposition form D splits an accented letter into its base letter plus a non-spacing mark;
    // the mark and any non-letters are skipped. The loop keeps the first three letters
    // upper-cased, so "Hortifrúti" gives "HOR" and "Pet Shop" gives "PET". A category with fewer
    // letters gives a shorter prefix, and an empty category gives an empty one.
    for (const QChar c : category.normalized(QString::NormalizationForm_D)) {
        if (c.isLetter() && c.category() != QChar::Mark_NonSpacing)
            letters.append(c.toUpper());
        if (letters.size() == 3)
            break;
    }
    return letters;
}

// The key of each name in `table` for `empresa`.
QHash<QString, qint64> keysOf(SeedContext &s, const QString &table, const QString &key, qint64 empresa)
{
    // Maps name to key. If a name repeats, the last row read wins. The exec result is not checked,
    // so a failed query yields an empty hash rather than an error.
    QHash<QString, qint64> keys;
    QSqlQuery q(s.db);
    // The table and column names are spliced into the SQL text, so only the fixed names used in
    // this file are passed here.
    q.prepare(QStringLiteral("SELECT nome, %1 FROM %2 WHERE empresa_cod = ?").arg(key, table));
    q.addBindValue(empresa);
    q.exec();
    while (q.next())
        keys.insert(q.value(0).toString(), q.value(1).toLongLong());
    return keys;
}

// Inserts the company's six look-up lists and stops at the first failed insert. The insertion
// order sets the cod order, which the main location and the table price factors depend on.
bool seedLists(SeedContext &s, qint64 empresa, const QStringList &categories)
{
    SeedStatement unit(s,
                       QStringLiteral("INSERT INTO unidade (empresa_cod, nome, nomedsc, tipn) VALUES (?, ?, ?, 'I')"));
    for (const Named &u : kUnits) {
        if (!unit.run({empresa, QString::fromUtf8(u.nome), QString::fromUtf8(u.descricao)}))
            return false;
    }
    // Receives the categories already sorted, with "Serviços" included by seed().
    SeedStatement category(s, QStringLiteral("INSERT INTO produto_categoria (empresa_cod, nome) VALUES (?, ?)"));
    for (const QString &c : categories) {
        if (!category.run({empresa, c}))
            return false;
    }
    SeedStatement maker(s, QStringLiteral("INSERT INTO fabricante (empresa_cod, nome) VALUES (?, ?)"));
    for (const char *m : kManufacturers) {
        if (!maker.run({empresa, QString::fromUtf8(m)}))
            return false;
    }
    SeedStatement location(s, QStringLiteral("INSERT INTO local_estoque (empresa_cod, nome) VALUES (?, ?)"));
    for (const char *l : kLocations) {
        if (!location.run({empresa, QString::fromUtf8(l)}))
            return false;
    }
    SeedStatement type(s, QStringLiteral("INSERT INTO tipo_movimento (empresa_cod, nome) VALUES (?, ?)"));
    for (const char *t : kMovementTypes) {
        if (!type.run({empresa, QString::fromUtf8(t)}))
            return false;
    }
    SeedStatement table(s, QStringLiteral("INSERT INTO tabela_preco (empresa_cod, nome) VALUES (?, ?)"));
    for (const char *t : kPriceTables) {
        if (!table.run({empresa, QString::fromUtf8(t)}))
            return false;
    }
    return true;
}

// Company 1's extra products, in the columns of the first version; the
// record's other fields are filled for every product afterwards.
bool seedExtraProducts(SeedContext &s, SeedRandom &rng)
{
    // Numbering continues after company 1's existing products, so the first extra product gets the
    // code of count + 1.
    QSqlQuery q(s.db);
    q.exec(QStringLiteral("SELECT COUNT(*) FROM produto WHERE empresa_cod = 1"));
    int serial = q.next() ? q.value(0).toInt() : 0;
    SeedStatement product(s, QStringLiteral("INSERT INTO produto (empresa_cod, codprod, codbrras, nome, categoria, "
                                            "unidade, custo, preco, estoque_minimo, ativo, tipitns, ctrlstq) "
                                            "VALUES (1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    // Leaves room for the ten services so the company reaches 600 products. The cap only binds
    // when 480 or fewer regular products are needed, meaning between 110 and 590 already exist.
    // With fewer than 110, all 480 are made and the total stays below 600; with more than 590,
    // regular is never reached and all 480 are made as well.
    const int regular = 600 - 10 - serial;
    int made = 0;
    for (const char *variant : kVariants) {
        for (const ExtraBase &base : kExtraBases) {
            // The break leaves only the inner loop, but made stays equal to regular, so each later
            // variant breaks at once.
            if (made == regular)
                break;
            ++made;
            ++serial;
            // Cost is the base times 0.90 to 1.30 in steps of 0.01; price is that cost times 1.25
            // to 1.60. Example: Caneta at 1.20 with a draw of 10 costs 1.20.
            const double custo = round2(base.custo * (0.9 + rng.between(0, 40) / 100.0));
            const double preco = round2(custo * (1.25 + rng.between(0, 35) / 100.0));
            // About 15 in 100 products get no barcode. The body is 7894 followed by eight digits
            // from 20000000 + made × 7, which stays eight digits up to made 480 (20003360). Each
            // product therefore gets its own code.
            const QString barcode = rng.between(0, 99) < 15
                                        ? QString()
                                        : ean13(QStringLiteral("7894%1").arg(20000000 + made * 7, 8, 10, QChar(u'0')));
            // Products 13, 26, 39 and so on are inactive, which makes 36 inactive among 480.
            const bool active = made % 13 != 0;
            // Codes are zero-padded to five digits, so serial 7 gives "P00007". Regular products
            // are type "P" with stock control on.
            if (!product.run({QStringLiteral("P%1").arg(serial, 5, 10, QChar(u'0')), barcode,
                              QString(QString::fromUtf8(base.nome) + u' ' + QString::fromUtf8(variant)),
                              QString::fromUtf8(base.categoria), QString::fromLatin1(base.unidade), custo, preco,
                              rng.between(3, 25), active ? 1 : 0, QStringLiteral("P"), 1}))
                return false;
        }
    }
    // Services have no barcode, the "HR" unit, a minimum stock of 0, type "S" and no stock
    // control. Price runs from 60 to 260 in steps of 5, and cost is 55% of it. Example: a draw of
    // 10 gives 110 and a cost of 60.5.
    for (const char *name : kServices) {
        ++serial;
        const double preco = 60.0 + rng.between(0, 40) * 5;
        if (!product.run({QStringLiteral("P%1").arg(serial, 5, 10, QChar(u'0')), QString(), QString::fromUtf8(name),
                          QStringLiteral("Serviços"), QStringLiteral("HR"), round2(preco * 0.55), preco, 0, 1,
                          QStringLiteral("S"), 0}))
            return false;
    }
    // A name that fills every column it is shown in, and one that holds
    // markup, which must show as typed.
    return s.exec(QStringLiteral("UPDATE produto SET nome = ? WHERE empresa_cod = 1 AND codprod = 'P00007'"),
                  {QStringLiteral("Farinha de Trigo Especial Tipo 1 Enriquecida com Ferro e Ácido Fólico para "
                                  "Panificação Profissional e Confeitaria Artesanal — Embalagem Econômica de 1kg")})
           && s.exec(QStringLiteral("UPDATE produto SET nome = ? WHERE empresa_cod = 1 AND codprod = 'P00009'"),
                     {QStringLiteral("<b>Molho de Tomate</b> <i>Tradicional</i> & Cia 340g")});
}

// The record's fields for every product of `empresa`, and its prices.
bool seedRecords(SeedContext &s, SeedRandom &rng, qint64 empresa)
{
    // Units and categories are looked up by the name stored on the product.
    const QHash<QString, qint64> units = keysOf(s, QStringLiteral("unidade"), QStringLiteral("cod"), empresa);
    const QHash<QString, qint64> categories =
        keysOf(s, QStringLiteral("produto_categoria"), QStringLiteral("cod"), empresa);
    // QHash::values has no fixed order. Sorting by cod makes a random index pick the same maker
    // and table on every run with the same seed.
    const QList<qint64> makers = keysOf(s, QStringLiteral("fabricante"), QStringLiteral("cod"), empresa).values();
    QList<qint64> tables = keysOf(s, QStringLiteral("tabela_preco"), QStringLiteral("cod"), empresa).values();
    std::sort(tables.begin(), tables.end());
    QList<qint64> sortedMakers = makers;
    std::sort(sortedMakers.begin(), sortedMakers.end());

    // Fills the record's other columns for one product, located by its cod.
    SeedStatement update(s, QStringLiteral("UPDATE produto SET codund = ?, codctaprd = ?, codfbrcant = ?, codint = ?, "
                                           "numprodfab = ?, ncm = ?, multemp = ?, stqngtv = ?, vlrmaxdesc = ?, "
                                           "peso = ?, localz = ?, img = ? WHERE cod = ?"));
    SeedStatement price(s, QStringLiteral("INSERT INTO produto_preco (empresa_cod, codprd, codtbprc, vlrcustounit, "
                                          "vlripi, vlricms, vlrfrete, vlroutros, vlrcustoliquido, marckp, vlrprc, "
                                          "descprc) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)"));
    // Covers every product of the company in cod order, both those of other parts and the extras.
    // serial counts from 1 within the company and drives the code, the shared flag and the photos.
    QSqlQuery q(s.db);
    q.prepare(QStringLiteral("SELECT cod, categoria, unidade, custo, preco, tipitns FROM produto "
                             "WHERE empresa_cod = ? ORDER BY cod"));
    q.addBindValue(empresa);
    if (!q.exec()) {
        s.error = QStringLiteral("produtos da empresa %1").arg(empresa);
        return false;
    }
    int serial = 0;
    int photos = 0;
    while (q.next()) {
        ++serial;
        const qint64 cod = q.value(0).toLongLong();
        const QString categoria = q.value(1).toString();
        const double custo = q.value(3).toDouble();
        const double preco = q.value(4).toDouble();
        const bool service = q.value(5).toString() == u"S";
        // Services get no NCM; goods get a random code of the form dddd.dd.dd.
        const QString ncm = service ? QString()
                                    : QStringLiteral("%1.%2.%3")
                                          .arg(rng.between(1000, 9999))
                                          .arg(rng.between(10, 99))
                                          .arg(rng.between(10, 99));
        // Marks serials 5, 102, 199, 296 and so on as shared, only in company 1.
        const bool shared = empresa == 1 && serial % 97 == 5;
        // About 4 in 100 goods allow negative stock ("S"); services never do.
        const bool negative = !service && rng.between(0, 99) < 4;
        // Company 1's goods at serials 3, 48, 93 and so on get a photo, with at most twelve photos
        // in all.
        const bool withPhoto = empresa == 1 && !service && serial % 45 == 3 && photos < 12;
        QString img;
        if (withPhoto) {
            img = photo(serial);
            ++photos;
        }
        // A missing unit or category maps to 0, and services get maker 0. codint takes the form
        // prefix-serial, such as "HOR-0042". The maximum discount is 0, 5, 10 or 15, and goods
        // weigh 0.01 to 5.00.
        if (!update.run({units.value(q.value(2).toString()), categories.value(categoria),
                         service ? 0 : sortedMakers.at(rng.between(0, static_cast<int>(sortedMakers.size()) - 1)),
                         QStringLiteral("%1-%2").arg(codePrefix(categoria)).arg(serial, 4, 10, QChar(u'0')),
                         service ? QString() : QStringLiteral("REF%1").arg(rng.between(10000, 99999)), ncm,
                         shared ? QStringLiteral("T") : QStringLiteral("F"),
                         negative ? QStringLiteral("S") : QStringLiteral("N"), rng.between(0, 3) * 5,
                         service ? 0.0 : round2(rng.between(1, 500) / 100.0),
                         service ? QString() : QStringLiteral("Corredor %1").arg(rng.between(1, 12)), img, cod}))
            return false;

        // The default price: the cost's parts and the markup that gives the
        // product's sale price.
        const double ipi = rng.between(0, 3) == 0 ? round2(custo * 0.05) : 0;
        // ICMS applies about one time in three and freight about one in four, as 7% and 3% of
        // cost.
        const double icms = rng.between(0, 2) == 0 ? round2(custo * 0.07) : 0;
        const double frete = rng.between(0, 3) == 0 ? round2(custo * 0.03) : 0;
        const double liquido = round2(custo + ipi + icms + frete);
        // Markup is the percentage of price over net cost. Example: cost 10 with 0.5 of IPI gives
        // a net of 10.5, and a price of 13.65 gives (1.3 − 1) × 100 = 30. A net cost of zero gives
        // a markup of 0 instead of dividing by zero.
        const double markup = liquido > 0 ? round2((preco / liquido - 1) * 100) : 0;
        // A NULL table marks the default price, and the unique index turns it into 0 so only one
        // default price per product is allowed. A price below cost is stored with a markup of 0.
        if (!price.run({empresa, cod, QVariant(), custo, ipi, icms, frete, 0.0, liquido, std::max(0.0, markup), preco}))
            return false;
        // About 30 in 100 products also get table prices, and only when the company has tables.
        if (rng.between(0, 99) < 30 && !tables.isEmpty()) {
            const int first = rng.between(0, static_cast<int>(tables.size()) - 1);
            const int count = rng.between(1, 2);
            // Prices one or two consecutive tables from a random start and stops at the last
            // table. Example: a start of 2 with a count of 2 prices only table 2, at 0.88. A price
            // of 13.65 at index 1 becomes 12.56, with markup (12.56 / 10.5 − 1) × 100 = 19.62.
            for (int k = 0; k < count && first + k < tables.size(); ++k) {
                const double factor = (first + k) == 0 ? 1.0 : (first + k) == 1 ? 0.92 : 0.88;
                const double tablePrice = round2(preco * factor);
                const double tableMarkup = liquido > 0 ? round2((tablePrice / liquido - 1) * 100) : 0;
                if (!price.run({empresa, cod, tables.at(first + k), custo, ipi, icms, frete, 0.0, liquido,
                                std::max(0.0, tableMarkup), tablePrice}))
                    return false;
            }
        }
    }
    return true;
}

bool seed(SeedContext &s)
{
    // A fixed seed, with one generator shared across companies in cod order, so the same database
    // always gets the same data.
    SeedRandom rng(20250301);
    QSqlQuery companies(s.db);
    if (!companies.exec(QStringLiteral("SELECT cod FROM empresa ORDER BY cod"))) {
        s.error = QStringLiteral("empresas");
        return false;
    }
    QList<qint64> empresas;
    while (companies.next())
        empresas << companies.value(0).toLongLong();
    for (const qint64 empresa : empresas) {
        // Company 1's extras are inserted before its categories are read, so their categories are
        // in the list.
        if (empresa == 1 && !seedExtraProducts(s, rng))
            return false;
        QStringList categories;
        QSqlQuery q(s.db);
        // The categories are the company's distinct non-empty product categories. "Serviços" is
        // added if absent, and the list is sorted so the cod order stays stable.
        q.prepare(QStringLiteral("SELECT DISTINCT categoria FROM produto WHERE empresa_cod = ? AND categoria <> ''"));
        q.addBindValue(empresa);
        q.exec();
        while (q.next())
            categories << q.value(0).toString();
        if (!categories.contains(QStringLiteral("Serviços")))
            categories << QStringLiteral("Serviços");
        std::sort(categories.begin(), categories.end());
        // The lists must exist before seedRecords, which looks them up by name.
        if (!seedLists(s, empresa, categories) || !seedRecords(s, rng, empresa))
            return false;
    }
    // Movements already in the database (an older demo file) go to the main
    // location under the type of their origin, as the trigger does for new
    // ones; a product whose stock is already below zero allows it.
    return s.exec(QStringLiteral(
               "UPDATE estoque_movimento SET "
               "codlcstq = (SELECT MIN(l.cod) FROM local_estoque l WHERE l.empresa_cod = "
               "estoque_movimento.empresa_cod), "
               "codtpmv = (SELECT MIN(t.id) FROM tipo_movimento t WHERE t.empresa_cod = estoque_movimento.empresa_cod "
               "AND t.nome = CASE estoque_movimento.origem WHEN 'VENDA' THEN 'Venda' WHEN 'COMPRA' THEN 'Compra' "
               "WHEN 'SALDO' THEN 'Saldo Inicial' ELSE 'Ajuste de Inventário' END) "
               "WHERE codlcstq IS NULL"))
           && s.exec(QStringLiteral("UPDATE produto SET stqngtv = 'S' WHERE estoque < 0"));
}

// The type a movement of each origin gets when it names none.
const QString kTypeOfOrigin = QStringLiteral(
    "CASE NEW.origem WHEN 'VENDA' THEN 'Venda' WHEN 'COMPRA' THEN 'Compra' WHEN 'SALDO' THEN 'Saldo Inicial' "
    "ELSE 'Ajuste de Inventário' END");

// The statements run in the order listed. The ALTER of produto and the index and triggers on
// estoque_movimento need those tables already in place. fold() must be available on the
// connection. The insert trigger fills only a NULL location or type and keeps any value given.
// Type 'E' adds its quantity to produto.estoque and any other type subtracts it; a delete reverses
// the movement. An update reverses the old row and applies the new one, so moving a row to another
// product moves its stock too. The trigger's own write of codlcstq and codtpmv is not in the
// UPDATE OF list, so it never counts stock twice.
const SchemaPart kPart{
    "catalogo",
    13,
    {{
        QStringLiteral("CREATE TABLE unidade (cod INTEGER PRIMARY KEY, empresa_cod INTEGER NOT NULL "
                       "REFERENCES empresa(cod), nome TEXT NOT NULL, nomedsc TEXT NOT NULL DEFAULT '', "
                       "tipn TEXT NOT NULL DEFAULT 'I')"),
        QStringLiteral("CREATE TABLE produto_categoria (cod INTEGER PRIMARY KEY, empresa_cod INTEGER NOT NULL "
                       "REFERENCES empresa(cod), nome TEXT NOT NULL)"),
        QStringLiteral("CREATE TABLE fabricante (cod INTEGER PRIMARY KEY, empresa_cod INTEGER NOT NULL "
                       "REFERENCES empresa(cod), nome TEXT NOT NULL)"),
        QStringLiteral("CREATE TABLE local_estoque (cod INTEGER PRIMARY KEY, empresa_cod INTEGER NOT NULL "
                       "REFERENCES empresa(cod), nome TEXT NOT NULL)"),
        QStringLiteral("CREATE TABLE tipo_movimento (id INTEGER PRIMARY KEY, empresa_cod INTEGER NOT NULL "
                       "REFERENCES empresa(cod), nome TEXT NOT NULL)"),
        QStringLiteral("CREATE TABLE tabela_preco (cod INTEGER PRIMARY KEY, empresa_cod INTEGER NOT NULL "
                       "REFERENCES empresa(cod), nome TEXT NOT NULL, ativo INTEGER NOT NULL DEFAULT 1)"),
        QStringLiteral("CREATE TABLE produto_preco (cod INTEGER PRIMARY KEY, empresa_cod INTEGER NOT NULL "
                       "REFERENCES empresa(cod), codprd INTEGER NOT NULL REFERENCES produto(cod), "
                       "codtbprc INTEGER REFERENCES tabela_preco(cod), vlrcustounit REAL NOT NULL DEFAULT 0, "
                       "vlripi REAL NOT NULL DEFAULT 0, vlricms REAL NOT NULL DEFAULT 0, "
                       "vlrfrete REAL NOT NULL DEFAULT 0, vlroutros REAL NOT NULL DEFAULT 0, "
                       "vlrcustoliquido REAL NOT NULL DEFAULT 0, marckp REAL NOT NULL DEFAULT 0, "
                       "vlrprc REAL NOT NULL, descprc REAL NOT NULL DEFAULT 0)"),
        // One default price (no table) and one price per table.
        QStringLiteral("CREATE UNIQUE INDEX produto_preco_tabela ON produto_preco "
                       "(empresa_cod, codprd, COALESCE(codtbprc, 0))"),
        QStringLiteral("CREATE INDEX unidade_empresa ON unidade (empresa_cod)"),
        QStringLiteral("CREATE INDEX produto_categoria_empresa ON produto_categoria (empresa_cod)"),
        QStringLiteral("CREATE INDEX fabricante_empresa ON fabricante (empresa_cod)"),
        QStringLiteral("CREATE INDEX local_estoque_empresa ON local_estoque (empresa_cod)"),
        QStringLiteral("CREATE INDEX tipo_movimento_empresa ON tipo_movimento (empresa_cod)"),
        // The name without case and accents, for searches; kept by the
        // triggers below from every write of the name.
        QStringLiteral("ALTER TABLE produto ADD COLUMN nomebusca TEXT NOT NULL DEFAULT ''"),
        QStringLiteral("CREATE TRIGGER produto_nome_inserido AFTER INSERT ON produto BEGIN "
                       "UPDATE produto SET nomebusca = fold(NEW.nome) WHERE cod = NEW.cod; END"),
        QStringLiteral("CREATE TRIGGER produto_nome_alterado AFTER UPDATE OF nome ON produto BEGIN "
                       "UPDATE produto SET nomebusca = fold(NEW.nome) WHERE cod = NEW.cod; END"),
        QStringLiteral("UPDATE produto SET nomebusca = fold(nome)"),
        // A product's balance in a company, by location.
        QStringLiteral(
            "CREATE INDEX estoque_movimento_saldo ON estoque_movimento (produto_cod, empresa_cod, codlcstq)"),
        QStringLiteral("CREATE TRIGGER estoque_movimento_inserido AFTER INSERT ON estoque_movimento BEGIN "
                       "UPDATE estoque_movimento SET "
                       "codlcstq = COALESCE(NEW.codlcstq, (SELECT MIN(l.cod) FROM local_estoque l "
                       "WHERE l.empresa_cod = NEW.empresa_cod)), "
                       "codtpmv = COALESCE(NEW.codtpmv, (SELECT MIN(t.id) FROM tipo_movimento t "
                       "WHERE t.empresa_cod = NEW.empresa_cod AND t.nome = ")
            + kTypeOfOrigin
            + QStringLiteral(")) WHERE cod = NEW.cod AND (NEW.codlcstq IS NULL OR NEW.codtpmv IS NULL); "
                             "UPDATE produto SET estoque = estoque + (CASE NEW.tipo WHEN 'E' THEN NEW.qtde "
                             "ELSE -NEW.qtde END) WHERE cod = NEW.produto_cod AND empresa_cod = NEW.empresa_cod; "
                             "END"),
        QStringLiteral("CREATE TRIGGER estoque_movimento_excluido AFTER DELETE ON estoque_movimento BEGIN "
                       "UPDATE produto SET estoque = estoque - (CASE OLD.tipo WHEN 'E' THEN OLD.qtde "
                       "ELSE -OLD.qtde END) WHERE cod = OLD.produto_cod AND empresa_cod = OLD.empresa_cod; END"),
        QStringLiteral("CREATE TRIGGER estoque_movimento_alterado AFTER UPDATE OF tipo, qtde, produto_cod, empresa_cod "
                       "ON estoque_movimento BEGIN "
                       "UPDATE produto SET estoque = estoque - (CASE OLD.tipo WHEN 'E' THEN OLD.qtde "
                       "ELSE -OLD.qtde END) WHERE cod = OLD.produto_cod AND empresa_cod = OLD.empresa_cod; "
                       "UPDATE produto SET estoque = estoque + (CASE NEW.tipo WHEN 'E' THEN NEW.qtde "
                       "ELSE -NEW.qtde END) WHERE cod = NEW.produto_cod AND empresa_cod = NEW.empresa_cod; END"),
    }},
    &seed,
};
// Built at namespace scope, so kPart is handed to SchemaRegistration during static initialisation.
const SchemaRegistration kRegistration(kPart);

} // namespace

} // namespace orvala::server

// The supplier register in full: legal kind, trade name, documents,
// telephones, e-mail and address of every supplier, with their additional
// addresses and contacts. The first company gets many more suppliers, legal
// entities and individuals, across several states.

#include "server/cnpj.h"
#include "server/cpf.h"
#include "server/schemapart.h"

#include <QSqlQuery>

namespace orvala::server {

namespace {

// Generates the register data of every supplier and creates the two child tables it needs. seed
// first updates each supplier already in fornecedor with a generated telephone, e-mail and address
// from details, then inserts 58 new suppliers for company 1. After each supplier, addExtras writes
// zero to three extra addresses and zero to four contacts keyed by that supplier's cod. All values
// come from one generator drawn in a fixed order, so adding or moving a draw changes every later
// value. A Place ties a city to its state, area code and five-digit postal prefix, so each
// generated address and telephone agree.
struct Place
{
    const char *cidade;
    const char *uf;
    const char *ddd;
    const char *cep; // first five digits
};

// Thirteen rows; details and addExtras both index them with a draw over std::size(kPlaces), so a
// row can be added here without touching any other code.
const Place kPlaces[] = {
    {"Campinas", "SP", "19", "13010"},       {"São Paulo", "SP", "11", "01310"},
    {"Curitiba", "PR", "41", "80010"},       {"Londrina", "PR", "43", "86010"},
    {"Joinville", "SC", "47", "89201"},      {"Porto Alegre", "RS", "51", "90010"},
    {"Caxias do Sul", "RS", "54", "95010"},  {"Belo Horizonte", "MG", "31", "30130"},
    {"Uberlândia", "MG", "34", "38400"},     {"Goiânia", "GO", "62", "74010"},
    {"Salvador", "BA", "71", "40010"},       {"Recife", "PE", "81", "50010"},
    {"Rio de Janeiro", "RJ", "21", "20010"},
};

// Ten kinds; legal names take index (i * 7) % 10, and because 7 and 10 share no factor, any ten
// consecutive i use each kind exactly once.
const char *const kKinds[] = {"Distribuidora", "Comercial", "Atacado",    "Indústria",   "Agropecuária",
                              "Embalagens",    "Moinho",    "Laticínios", "Frigorífico", "Importadora"};
// Sixteen brands; legal entities take brand i % 16, while individuals' trade names pick one at
// random.
const char *const kBrands[] = {"Santa Clara", "Boa Esperança",  "São Jorge", "Horizonte", "Três Rios",   "Pioneira",
                               "Aliança",     "Estrela do Sul", "Ipê",       "Jatobá",    "Vale do Sol", "Bandeirantes",
                               "Cruzeiro",    "Nova Era",       "Primavera", "Serra Azul"};
const char *const kSuffixes[] = {"Ltda", "S.A.", "EIRELI", "Ltda ME"};
// Individuals take first name i % 16, then two random surnames from kLast.
const char *const kFirst[] = {"Antônio", "Cláudia", "Edson",  "Fátima", "Geraldo", "Heloísa", "Jorge",  "Lúcia",
                              "Marcos",  "Neusa",   "Otávio", "Rosana", "Sérgio",  "Teresa",  "Valdir", "Zilda"};
const char *const kLast[] = {"Albuquerque", "Barros",  "Coelho",    "Dias",     "Esteves", "Fonseca",
                             "Gomes",       "Lacerda", "Magalhães", "Nogueira", "Pires",   "Queiroz",
                             "Rocha",       "Sampaio", "Teixeira",  "Xavier"};
const char *const kStreets[] = {"Rua da Indústria", "Avenida dos Estados",   "Rua do Comércio",   "Rodovia BR-116, km",
                                "Rua Rio Branco",   "Avenida Independência", "Rua Santos Dumont", "Rua Voluntários"};
const char *const kDistricts[] = {"Distrito Industrial", "Centro", "Vila Operária", "Jardim Europa", "Parque Fabril"};
// "W " keeps a trailing space in the stored tpotel; addExtras compares the trimmed value, so it
// still counts as a mobile kind.
const char *const kContactKinds[] = {"F", "C", "W ", "O", "X"};
// Stored as tpoend of each extra address.
const char *const kAddressKinds[] = {"E", "C", "O", "R"};

// Takes the array by reference so N is the array's own length; the draw covers 0 to N - 1, and the
// chosen UTF-8 literal is converted to QString.
template <typename T, std::size_t N>
QString pick(SeedRandom &rng, const T (&list)[N])
{
    return QString::fromUtf8(list[rng.between(0, static_cast<int>(N) - 1)]);
}

// Returns text and not a number so leading zeros survive, e.g. n = 3 may give "047".
QString digits(SeedRandom &rng, int n)
{
    QString out;
    for (int i = 0; i < n; ++i)
        out.append(QChar(u'0' + rng.between(0, 9)));
    return out;
}

// NFD splits each accented letter into a base letter plus a combining mark; lowercasing and
// keeping only a-z and 0-9 then drops the marks, spaces and punctuation. "Boa Esperança Comercial"
// becomes "boaesperancacomercial", which is cut to 18 characters: "boaesperancacomerc".
QString mailName(const QString &text)
{
    QString out;
    for (const QChar c : text.normalized(QString::NormalizationForm_D).toLower()) {
        if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))
            out.append(c);
    }
    return out.left(18);
}

// Generated contact and address fields of one supplier, bound in this order by both statements in
// seed; fone and email have no initializer because details always assigns them.
struct Details
{
    // Empty, never null: the columns are NOT NULL.
    QString fone, fone2 = QStringLiteral(""), email, cidade = QStringLiteral(""), uf = QStringLiteral(""),
                  endrco = QStringLiteral(""), numend = QStringLiteral(""), bairro = QStringLiteral(""),
                  cep = QStringLiteral("");
};

// Draws one Place and uses its area code for both telephones, so telephone and city agree. Of the
// fone2 roll 0-9, values 0-3 give a mobile number, 4 gives three spaces, and 5-9 leave it empty.
// The e-mail is set on 8 of 10 draws and the whole address block on 9 of 10; when the block is
// skipped, every address field keeps its empty default.
Details details(SeedRandom &rng, const QString &name)
{
    const Place &place = kPlaces[rng.between(0, static_cast<int>(std::size(kPlaces)) - 1)];
    Details d;
    // Fixed-line form "(dd) 3xxx-xxxx", e.g. Curitiba gives "(41) 3527-0913"; addExtras parses the
    // area code back out of this exact layout.
    d.fone = QStringLiteral("(%1) 3%2-%3").arg(QLatin1StringView(place.ddd), digits(rng, 3), digits(rng, 4));
    const int roll = rng.between(0, 9);
    if (roll < 4)
        d.fone2 = QStringLiteral("(%1) 9%2-%3").arg(QLatin1StringView(place.ddd), digits(rng, 4), digits(rng, 4));
    else if (roll == 4)
        d.fone2 = QStringLiteral("   "); // a blank telephone, as some registers hold
    // The domain is mailName of whatever name the caller passes; seed passes the trade name when
    // there is one.
    d.email = rng.between(0, 9) < 8 ? QStringLiteral("compras@%1.com.br").arg(mailName(name)) : QStringLiteral("");
    if (rng.between(0, 9) > 0) { // some suppliers have no city on record
        d.cidade = QString::fromUtf8(place.cidade);
        d.uf = QLatin1StringView(place.uf);
        d.endrco = pick(rng, kStreets);
        // A draw of 0 out of 0-5 leaves the number empty; otherwise it is 10 to 3900.
        d.numend = rng.between(0, 5) ? QString::number(rng.between(10, 3900)) : QStringLiteral("");
        d.bairro = pick(rng, kDistricts);
        // Five-digit prefix plus three random digits gives an eight-digit CEP, e.g. "80010" +
        // "427" = "80010427".
        d.cep = QLatin1StringView(place.cep) + digits(rng, 3);
    }
    return d;
}

// Returns false at the first failed insert so seed can stop. Each extra address draws its own
// Place, independent of d, while every contact reuses the area code of d.fone.
bool addExtras(SeedContext &s, SeedRandom &rng, qint64 cod, const Details &d, SeedStatement &address,
               SeedStatement &contact)
{
    const int addresses = rng.between(0, 3);
    for (int i = 0; i < addresses; ++i) {
        const Place &place = kPlaces[rng.between(0, static_cast<int>(std::size(kPlaces)) - 1)];
        // One draw in six (value 0) stores the address with an empty CEP.
        const bool withoutCep = rng.between(0, 5) == 0;
        if (!address.run(
                {cod, pick(rng, kAddressKinds), pick(rng, kStreets), QString::number(rng.between(1, 2500)),
                 rng.between(0, 2) == 0 ? QStringLiteral("Galpão %1").arg(rng.between(1, 9)) : QStringLiteral(""),
                 pick(rng, kDistricts), QString::fromUtf8(place.cidade), QLatin1StringView(place.uf),
                 withoutCep ? QStringLiteral("") : QLatin1StringView(place.cep) + digits(rng, 3)}))
            return false;
    }
    const int contacts = rng.between(0, 4);
    // mid(1, 2) takes the two digits inside the parentheses of details' "(dd) ..." format, e.g.
    // "(41) 3527-0913" gives "41".
    const QString ddd = d.fone.mid(1, 2);
    for (int i = 0; i < contacts; ++i) {
        const QString kind = pick(rng, kContactKinds);
        // C and W get a nine-digit number starting with 9, and every other kind gets an
        // eight-digit number starting with 3. The contact name is empty when the 0-4 draw is 0,
        // one time in five.
        const bool mobile = kind.trimmed() == u"C" || kind.trimmed() == u"W";
        if (!contact.run({cod, kind, ddd,
                          mobile ? QStringLiteral("9%1-%2").arg(digits(rng, 4), digits(rng, 4))
                                 : QStringLiteral("3%1-%2").arg(digits(rng, 3), digits(rng, 4)),
                          rng.between(0, 4) ? pick(rng, kFirst) + u' ' + pick(rng, kLast) : QStringLiteral("")}))
            return false;
    }
    Q_UNUSED(s);
    return true;
}

// Must run after the ALTER and CREATE statements of kPart, because every statement below binds the
// new columns. Stops with false at the first failure; it sets s.error itself only when the initial
// SELECT fails.
bool seed(SeedContext &s)
{
    // One generator for the whole seed; details and addExtras take it by reference, so their draws
    // interleave with the ones made here.
    SeedRandom rng(20250301);
    // Every existing supplier is set to J whatever it held before; nome and cnpj are not touched.
    SeedStatement update(s, QStringLiteral("UPDATE fornecedor SET stafisjrd = 'J', nomefnt = ?, fone = ?, fone2 = ?, "
                                           "email = ?, nomemun = ?, uf = ?, endrco = ?, numend = ?, bairro = ?, "
                                           "cep = ? WHERE cod = ?"));
    // empresa_cod is fixed at 1 in the SQL; the fifteen placeholders follow the order of the run
    // call further down.
    SeedStatement insert(s, QStringLiteral("INSERT INTO fornecedor (empresa_cod, nome, cnpj, prazo_entrega_dias, "
                                           "stafisjrd, nomefnt, cpf, fone, fone2, email, nomemun, uf, endrco, numend, "
                                           "bairro, cep) VALUES (1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    SeedStatement address(s, QStringLiteral("INSERT INTO fornecedor_endereco (fornecedor_cod, tpoend, endrco, numend, "
                                            "compend, bairro, cidade, uf, cep) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    SeedStatement contact(s, QStringLiteral("INSERT INTO fornecedor_contato (fornecedor_cod, tpotel, dddtel, numtel, "
                                            "cnt) VALUES (?, ?, ?, ?, ?)"));

    // The suppliers already on record keep their names and documents.
    QList<std::pair<qint64, QString>> existing;
    {
        // All rows are read into existing and the query is released before any UPDATE runs, so no
        // row is changed while its result set is still open.
        QSqlQuery q(s.db);
        // ORDER BY cod keeps the order in which suppliers consume draws the same from run to run.
        if (!q.exec(QStringLiteral("SELECT cod, nome FROM fornecedor ORDER BY cod"))) {
            s.error = QStringLiteral("fornecedores");
            return false;
        }
        while (q.next())
            existing.append({q.value(0).toLongLong(), q.value(1).toString()});
    }
    for (const auto &[cod, nome] : existing) {
        const Details d = details(rng, nome);
        // Three draws in four keep the first two words as trade name, e.g. "Atacado Pioneira Ltda"
        // gives "Atacado Pioneira"; a one-word name is kept whole.
        const QString trade = rng.between(0, 3) ? nome.section(u' ', 0, 1) : QStringLiteral("");
        if (!update.run({trade, d.fone, d.fone2, d.email, d.cidade, d.uf, d.endrco, d.numend, d.bairro, d.cep, cod})
            || !addExtras(s, rng, cod, d, address, contact))
            return false;
    }

    // New suppliers of the first company: three in four legal entities.
    int serial = 0;
    // i fixes kind, brand, first name and document base; the generator only varies the rest.
    for (int i = 0; i < 58; ++i) {
        // i = 3, 7, ... 55 are individuals, 14 of the 58, which leaves 44 legal entities.
        const bool legal = i % 4 != 3;
        QString nome, trade = QStringLiteral(""), cnpjText = QStringLiteral(""), cpfText = QStringLiteral("");
        if (legal) {
            const QString brand = QString::fromUtf8(kBrands[i % std::size(kBrands)]);
            // Example: i = 1 gives kind index 7, "Laticínios", and brand index 1, "Boa Esperança",
            // followed by a random suffix.
            nome = QString::fromUtf8(kKinds[(i * 7) % std::size(kKinds)]) + u' ' + brand + u' ' + pick(rng, kSuffixes);
            trade = rng.between(0, 4)
                        ? brand + QStringLiteral(" ") + QString::fromUtf8(kKinds[(i * 7) % std::size(kKinds)])
                        : QStringLiteral("");
            // serial counts only legal entities, so the first base is 52000000 + 379 = 52000379.
            // The 44th is 52016676, still eight digits. "0001" is appended to form the twelve
            // digits passed to cnpj::withCheckDigits.
            cnpjText = cnpj::withCheckDigits(QStringLiteral("%1").arg(52000000 + ++serial * 379, 8, 10, QChar(u'0'))
                                             + QStringLiteral("0001"));
        } else {
            nome = QString::fromUtf8(kFirst[i % std::size(kFirst)]) + u' ' + pick(rng, kLast) + u' ' + pick(rng, kLast);
            trade = rng.between(0, 2) == 0 ? QStringLiteral("Sítio ") + pick(rng, kBrands) : QStringLiteral("");
            // Nine-digit base, e.g. i = 3 gives 310000000 + 23757 = 310023757; at i = 55 it is
            // 310435545, still nine digits.
            cpfText = cpf::withCheckDigits(QStringLiteral("%1").arg(310000000 + i * 7919, 9, 10, QChar(u'0')));
        }
        // The e-mail domain follows the trade name when present, otherwise the legal name.
        const Details d = details(rng, trade.isEmpty() ? nome : trade);
        // prazo_entrega_dias is 2 to 25. Exactly one of cnpj and cpf is filled, and the other
        // stays an empty string for the NOT NULL column.
        if (!insert.run({nome, cnpjText, rng.between(2, 25), legal ? QStringLiteral("J") : QStringLiteral("F"), trade,
                         cpfText, d.fone, d.fone2, d.email, d.cidade, d.uf, d.endrco, d.numend, d.bairro, d.cep}))
            return false;
        // insert.lastId() gives the cod of the row just inserted, so the extras attach to the new
        // supplier.
        if (!addExtras(s, rng, insert.lastId(), d, address, contact))
            return false;
    }
    return true;
}

// Every added column is NOT NULL with an empty default, which is why Details and seed bind empty
// strings and never nulls; both child tables are indexed on fornecedor_cod.
const SchemaPart kPart{
    "compras_fornecedor",
    31,
    {{
        // stafisjrd: J legal entity, F individual. cnpj is sent as cgc.
        QStringLiteral("ALTER TABLE fornecedor ADD COLUMN stafisjrd TEXT NOT NULL DEFAULT 'J'"),
        QStringLiteral("ALTER TABLE fornecedor ADD COLUMN nomefnt TEXT NOT NULL DEFAULT ''"),
        QStringLiteral("ALTER TABLE fornecedor ADD COLUMN cpf TEXT NOT NULL DEFAULT ''"),
        QStringLiteral("ALTER TABLE fornecedor ADD COLUMN fone TEXT NOT NULL DEFAULT ''"),
        QStringLiteral("ALTER TABLE fornecedor ADD COLUMN fone2 TEXT NOT NULL DEFAULT ''"),
        QStringLiteral("ALTER TABLE fornecedor ADD COLUMN email TEXT NOT NULL DEFAULT ''"),
        QStringLiteral("ALTER TABLE fornecedor ADD COLUMN nomemun TEXT NOT NULL DEFAULT ''"),
        QStringLiteral("ALTER TABLE fornecedor ADD COLUMN uf TEXT NOT NULL DEFAULT ''"),
        QStringLiteral("ALTER TABLE fornecedor ADD COLUMN endrco TEXT NOT NULL DEFAULT ''"),
        QStringLiteral("ALTER TABLE fornecedor ADD COLUMN numend TEXT NOT NULL DEFAULT ''"),
        QStringLiteral("ALTER TABLE fornecedor ADD COLUMN bairro TEXT NOT NULL DEFAULT ''"),
        QStringLiteral("ALTER TABLE fornecedor ADD COLUMN cep TEXT NOT NULL DEFAULT ''"),
        QStringLiteral("CREATE TABLE fornecedor_endereco (id INTEGER PRIMARY KEY, fornecedor_cod INTEGER NOT NULL "
                       "REFERENCES fornecedor(cod), tpoend TEXT NOT NULL DEFAULT '', endrco TEXT NOT NULL DEFAULT '', "
                       "numend TEXT NOT NULL DEFAULT '', compend TEXT NOT NULL DEFAULT '', bairro TEXT NOT NULL "
                       "DEFAULT '', cidade TEXT NOT NULL DEFAULT '', uf TEXT NOT NULL DEFAULT '', cep TEXT NOT NULL "
                       "DEFAULT '')"),
        QStringLiteral("CREATE INDEX fornecedor_endereco_fornecedor ON fornecedor_endereco (fornecedor_cod)"),
        QStringLiteral("CREATE TABLE fornecedor_contato (id INTEGER PRIMARY KEY, fornecedor_cod INTEGER NOT NULL "
                       "REFERENCES fornecedor(cod), tpotel TEXT NOT NULL DEFAULT '', dddtel TEXT NOT NULL DEFAULT '', "
                       "numtel TEXT NOT NULL DEFAULT '', cnt TEXT NOT NULL DEFAULT '')"),
        QStringLiteral("CREATE INDEX fornecedor_contato_fornecedor ON fornecedor_contato (fornecedor_cod)"),
    }},
    &seed,
};
// A namespace-scope object constructed with kPart; it is defined after kPart in this file, so
// kPart is already initialized when the constructor runs.
const SchemaRegistration kRegistration(kPart);

} // namespace

} // namespace orvala::server

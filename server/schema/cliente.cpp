// Customers of each company, natural and legal persons, with their credit
// limits, credit and debit entries, extra addresses and contacts.

#include "server/cnpj.h"
#include "server/cpf.h"
#include "server/schemapart.h"

#include <array>

namespace orvala::server {

namespace {

// One place customers are drawn from: nome and uf are copied into the customer or address row, ddd
// goes in parentheses in front of every generated phone number, and cep holds five digits that the
// seed completes with three random ones.
struct City
{
    const char *nome;
    const char *uf;
    const char *ddd;
    const char *cep; // first five digits
};

// Per company, the cities its customers come from.
const std::array<std::array<City, 6>, 3> kCities{{
    {{{"Campinas", "SP", "19", "13010"},
      {"São Paulo", "SP", "11", "01310"},
      {"Sorocaba", "SP", "15", "18035"},
      {"Jundiaí", "SP", "11", "13201"},
      {"Piracicaba", "SP", "19", "13400"},
      {"Americana", "SP", "19", "13465"}}},
    {{{"Belo Horizonte", "MG", "31", "30130"},
      {"Contagem", "MG", "31", "32010"},
      {"Betim", "MG", "31", "32600"},
      {"Juiz de Fora", "MG", "32", "36010"},
      {"Uberlândia", "MG", "34", "38400"},
      {"Sete Lagoas", "MG", "31", "35700"}}},
    {{{"Florianópolis", "SC", "48", "88010"},
      {"São José", "SC", "48", "88101"},
      {"Joinville", "SC", "47", "89201"},
      {"Blumenau", "SC", "47", "89010"},
      {"Itajaí", "SC", "47", "88301"},
      {"Palhoça", "SC", "48", "88130"}}},
}};

// Given names, used for natural persons and for contact people; legal persons draw one too but
// only use the last name.
const char *const kFirst[] = {"Adriana", "Alexandre", "Aline",   "André",   "Beatriz",  "Caio",    "Carla",
                              "Daniel",  "Débora",    "Elaine",  "Fábio",   "Fernanda", "Gustavo", "Helena",
                              "Igor",    "Juliana",   "Leandro", "Luciana", "Márcio",   "Mônica",  "Paulo",
                              "Renata",  "Ricardo",   "Simone",  "Tatiane", "Vinícius"};
// Natural persons take two entries from this list, so names such as 'Paulo Nunes Ramos' can repeat
// a last name.
const char *const kLast[] = {"Araújo",   "Batista", "Campos",   "Cunha",   "Duarte", "Farias",     "Freitas", "Machado",
                             "Medeiros", "Mendes",  "Monteiro", "Moraes",  "Nunes",  "Pacheco",    "Peixoto", "Ramos",
                             "Rezende",  "Ribeiro", "Siqueira", "Tavares", "Toledo", "Vasconcelos"};
// Opening word of a legal person's name, followed by a last name and ' Ltda' or ' ME'.
const char *const kTrade[] = {"Mercearia",     "Supermercado", "Padaria",    "Restaurante",  "Lanchonete", "Empório",
                              "Distribuidora", "Atacadão",     "Hortifruti", "Conveniência", "Açougue",    "Cantina"};
// Streets and districts below are used only for the extra addresses in cliente_endereco.
const char *const kStreets[] = {
    "Rua das Flores", "Avenida Brasil",   "Rua XV de Novembro", "Rua Sete de Setembro", "Avenida Getúlio Vargas",
    "Rua Tiradentes", "Rua Dom Pedro II", "Avenida Paulista",   "Rua São José",         "Rua Marechal Deodoro"};
const char *const kDistricts[] = {"Centro",     "Jardim América", "Vila Nova",    "Cambuí",
                                  "Santa Cruz", "Bela Vista",     "São Bernardo", "Industrial"};

// Returns one entry of a fixed-size array of UTF-8 C strings, drawn with between(0, N - 1); N
// comes from the array type, so growing a list needs no other change.
template <typename T, std::size_t N>
QString pick(SeedRandom &rng, const T (&list)[N])
{
    return QString::fromUtf8(list[rng.between(0, static_cast<int>(N) - 1)]);
}

// Builds an e-mail local part: NFD decomposition splits each accented letter into its base letter
// plus a combining mark, and the filter then keeps only a-z and 0-9, so 'Fábio' gives 'fabio' and
// 'Padaria Araújo' gives 'padariaaraujo' with the space dropped.
QString asciiLower(const QString &text)
{
    QString out;
    for (const QChar c : text.normalized(QString::NormalizationForm_D).toLower()) {
        if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))
            out.append(c);
    }
    return out;
}

// n random decimal digits as text, leading zeros kept, e.g. n = 3 may give '074'; used for phone
// numbers and CEP suffixes.
QString digits(SeedRandom &rng, int n)
{
    QString out;
    for (int i = 0; i < n; ++i)
        out.append(QChar(u'0' + rng.between(0, 9)));
    return out;
}

// Every value below comes from this one generator, so adding, removing or reordering a draw
// anywhere changes all the rows after it; the first failed insert stops the seed and returns
// false.
bool seed(SeedContext &s)
{
    SeedRandom rng(20240701);
    // Each statement is built once and run per row; the child tables all take the customer id read
    // back through customer.lastId().
    SeedStatement customer(
        s,
        QStringLiteral(
            "INSERT INTO cliente (empresa_cod, stafisjrd, nome, cgc, cpf, fone, fone2, email, nomemun, uf, codprzpgto, "
            "ativo, criado_em) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    SeedStatement limit(
        s, QStringLiteral(
               "INSERT INTO cliente_limite (cliente_cod, limite_tipo, limite_status, limite_validade, limite_credito, "
               "aprovador_cod, limite_ultima_analise, limite_data_alteracao, limite_observacao) VALUES (?, ?, ?, ?, ?, "
               "?, ?, ?, ?)"));
    SeedStatement credit(s, QStringLiteral("INSERT INTO cliente_credito (cliente_cod, dtacd, hist, tipcd, vlr, "
                                           "usuario_cod) VALUES (?, ?, ?, ?, ?, ?)"));
    SeedStatement address(
        s, QStringLiteral(
               "INSERT INTO cliente_endereco (cliente_cod, tpoend, endrco, numend, compend, bairro, cidade, uf, cep) "
               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    // Contacts are stored per customer with no link to which company's phone area they use; the
    // seed always takes the ddd of the customer's main city, not of an extra address.
    SeedStatement contact(s, QStringLiteral("INSERT INTO cliente_contato (cliente_cod, tpotel, dddtel, numtel, cnt, "
                                            "email, fnlemail) VALUES (?, ?, ?, ?, ?, ?, ?)"));

    // Customers per company, indexed by empresa - 1: 160, 90 and 60, 310 in all.
    const int perCompany[] = {160, 90, 60};
    const int approvers[] = {1, 3}; // admin, carlos: in every company
    // Both serials run across all three companies, so no two customers share a document base: the
    // nth natural person gets 120000000 + n * 7919, e.g. n = 1 gives 120007919, padded to nine
    // digits.
    int cpfSerial = 0;
    int cnpjSerial = 0;
    for (int empresa = 1; empresa <= 3; ++empresa) {
        const auto &cities = kCities[static_cast<std::size_t>(empresa - 1)];
        for (int i = 0; i < perCompany[empresa - 1]; ++i) {
            // About 40 in 100 customers are legal persons, stored as 'J', the rest as 'F', the
            // only two values the CHECK on stafisjrd accepts.
            const bool legal = rng.between(0, 99) < 40;
            // Taken from the company's own six cities; the phones and nomemun of this customer
            // follow it.
            const City &city = cities[static_cast<std::size_t>(rng.between(0, 5))];
            const QString first = pick(rng, kFirst);
            const QString last = pick(rng, kLast);
            QString nome, cgc, cpfText, email;
            if (legal) {
                // A legal person leaves cpfText empty and a natural person leaves cgc empty, so
                // exactly one document column is filled per customer.
                nome = pick(rng, kTrade) + u' ' + last
                       + (rng.between(0, 1) ? QStringLiteral(" Ltda") : QStringLiteral(" ME"));
                // Base of eight digits from the shared serial followed by '0001', e.g. serial 1
                // gives '31000137' + '0001', handed to cnpj::withCheckDigits.
                cgc = cnpj::withCheckDigits(QStringLiteral("%1%2")
                                                .arg(31000000 + ++cnpjSerial * 137, 8, 10, QChar(u'0'))
                                                .arg(QStringLiteral("0001")));
                email = QStringLiteral("contato@%1.com.br").arg(asciiLower(nome.section(u' ', 0, 1)));
            } else {
                nome = first + u' ' + last + u' ' + pick(rng, kLast);
                cpfText =
                    cpf::withCheckDigits(QStringLiteral("%1").arg(120000000 + ++cpfSerial * 7919, 9, 10, QChar(u'0')));
                email = rng.between(0, 9) < 8
                            ? QStringLiteral("%1.%2@email.com.br").arg(asciiLower(first), asciiLower(last))
                            : QString();
            }
            // Landline shaped '(ddd) 3XXX-XXXX'; the second phone, present for about half the
            // customers, starts with 9 and has one more digit.
            const QString fone =
                QStringLiteral("(%1) 3%2-%3").arg(QLatin1String(city.ddd), digits(rng, 3), digits(rng, 4));
            const QString fone2 =
                rng.between(0, 1)
                    ? QStringLiteral("(%1) 9%2-%3").arg(QLatin1String(city.ddd), digits(rng, 4), digits(rng, 4))
                    : QString();
            // About 88 in 100 customers are active.
            const bool active = rng.between(0, 99) < 88;
            // Payment term codes: 1 to 4 for legal persons, 0 to 2 for natural persons.
            const int prazo = legal ? rng.between(1, 4) : rng.between(0, 2);
            const QString since = s.today.addDays(-rng.between(30, 1500)).toString(Qt::ISODate);
            if (!customer.run({empresa, legal ? QStringLiteral("J") : QStringLiteral("F"), nome, cgc, cpfText, fone,
                               fone2, email, QString::fromUtf8(city.nome), QString::fromLatin1(city.uf), prazo,
                               active ? 1 : 0, since}))
                return false;
            // Must be read right after customer.run, before any child insert, since every child
            // row below points at this id.
            const qint64 cod = customer.lastId();

            // Credit limits: most legal persons, a third of the others.
            if (rng.between(0, 99) < (legal ? 85 : 35)) {
                // One or two limits per customer that gets any.
                const int count = rng.between(1, 2);
                for (int n = 0; n < count; ++n) {
                    // The first limit is always 'C'; a second one is 'F' or 'S' with equal odds.
                    const char *tipo = n == 0 ? "C" : (rng.between(0, 1) ? "F" : "S");
                    const int roll = rng.between(0, 99);
                    // roll 0–74 gives 'A', 75–89 'I', 90–99 'B'.
                    const char *status = roll < 75 ? "A" : (roll < 90 ? "I" : "B");
                    // Multiples of 500: legal persons get 5,000 to 100,000, natural persons 1,000
                    // to 15,000.
                    const double amount = (legal ? rng.between(10, 200) : rng.between(2, 30)) * 500.0;
                    const QDate analysis = s.today.addDays(-rng.between(5, 300));
                    // One in four limits has no validity (NULL); the rest end between 30 days ago
                    // and 365 days ahead, so some are already expired.
                    const QVariant validity =
                        rng.between(0, 3) ? QVariant(s.today.addDays(rng.between(-30, 365)).toString(Qt::ISODate))
                                          : QVariant();
                    // Every 'B' limit carries the blocking note; the others get the review note
                    // one time in four and otherwise an empty one.
                    const QString note = status[0] == 'B' ? QStringLiteral("Bloqueado por atraso recorrente")
                                         : rng.between(0, 3) == 0
                                             ? QStringLiteral("Revisar limite no próximo trimestre")
                                             : QString();
                    // limite_data_alteracao falls 0 to 4 days after limite_ultima_analise.
                    if (!limit.run({cod, QString::fromLatin1(tipo), QString::fromLatin1(status), validity, amount,
                                    approvers[rng.between(0, 1)], analysis.toString(Qt::ISODate),
                                    analysis.addDays(rng.between(0, 4)).toString(Qt::ISODate), note}))
                        return false;
                }
            }
            // Credit and debit entries.
            if (rng.between(0, 99) < 30) {
                // About 30 in 100 customers get 1 to 8 entries.
                const int count = rng.between(1, 8);
                for (int n = 0; n < count; ++n) {
                    // About 60 in 100 entries are credits ('CR'), the rest debits ('DB').
                    const bool isCredit = rng.between(0, 99) < 60;
                    const QString hist =
                        isCredit ? (rng.between(0, 1) ? QStringLiteral("Devolução de mercadoria")
                                                      : QStringLiteral("Crédito por pagamento em duplicidade"))
                                 : QStringLiteral("Utilização de crédito em venda");
                    // Value is whole reais plus drawn cents, e.g. 734 + 5 / 100.0 = 734.05; dates
                    // go back up to 480 days.
                    if (!credit.run({cod, s.today.addDays(-rng.between(0, 480)).toString(Qt::ISODate), hist,
                                     isCredit ? QStringLiteral("CR") : QStringLiteral("DB"),
                                     rng.between(20, 1500) + rng.between(0, 99) / 100.0, approvers[rng.between(0, 1)]}))
                        return false;
                }
            }
            // Extra addresses and contacts.
            if (rng.between(0, 99) < 40) {
                // About 40 in 100 customers get one or two extra addresses.
                const int count = rng.between(1, 2);
                for (int n = 0; n < count; ++n) {
                    // The first address is 'E' for a legal person and 'C' for a natural one; a
                    // second is 'O' or 'C'.
                    const char *tipo = n == 0 ? (legal ? "E" : "C") : (rng.between(0, 1) ? "O" : "C");
                    // Drawn again, so an extra address can lie in a different city of the same
                    // company than the customer's own.
                    const City &where = cities[static_cast<std::size_t>(rng.between(0, 5))];
                    // The CEP becomes eight digits: the city's five plus three random ones; one
                    // address in three gets a 'Sala' complement.
                    if (!address.run(
                            {cod, QString::fromLatin1(tipo), pick(rng, kStreets),
                             QString::number(rng.between(10, 3999)),
                             rng.between(0, 2) == 0 ? QStringLiteral("Sala %1").arg(rng.between(1, 40)) : QString(),
                             pick(rng, kDistricts), QString::fromUtf8(where.nome), QString::fromLatin1(where.uf),
                             QString(QString::fromLatin1(where.cep) + digits(rng, 3))}))
                        return false;
                }
            }
            // About half the customers get one to three contacts.
            if (rng.between(0, 99) < 50) {
                const int count = rng.between(1, 3);
                static const char *const kTypes[] = {"F", "C", "W", "E", "O"};
                static const char *const kRoles[] = {"Compras", "Financeiro", "Gerência", "Recebimento"};
                for (int n = 0; n < count; ++n) {
                    const QString tipo = QString::fromLatin1(kTypes[rng.between(0, 4)]);
                    const QString person = pick(rng, kFirst);
                    // An 'E' contact has no ddd or number and always gets an e-mail; other types
                    // get an e-mail one time in three, and only legal persons' contacts get a role
                    // in fnlemail.
                    const bool mail = tipo == u"E";
                    if (!contact.run(
                            {cod, tipo, mail ? QString() : QString::fromLatin1(city.ddd),
                             mail ? QString() : QStringLiteral("9%1-%2").arg(digits(rng, 4), digits(rng, 4)), person,
                             mail || rng.between(0, 2) == 0 ? asciiLower(person) + QStringLiteral("@cliente.com.br")
                                                            : QString(),
                             legal ? pick(rng, kRoles) : QString()}))
                        return false;
                }
            }
        }
    }
    return true;
}

// Every child table references cliente(cod) and has an index starting with cliente_cod, so listing
// a customer's limits, credits, addresses or contacts goes through that index.
const SchemaPart kPart{
    "cliente",
    11,
    {{
        QStringLiteral(
            "CREATE TABLE cliente (cod INTEGER PRIMARY KEY, empresa_cod INTEGER NOT NULL REFERENCES empresa(cod), "
            "stafisjrd TEXT NOT NULL CHECK (stafisjrd IN ('F', 'J')), nome TEXT NOT NULL, "
            "cgc TEXT NOT NULL DEFAULT '', cpf TEXT NOT NULL DEFAULT '', fone TEXT NOT NULL DEFAULT '', "
            "fone2 TEXT NOT NULL DEFAULT '', email TEXT NOT NULL DEFAULT '', nomemun TEXT NOT NULL DEFAULT '', "
            "uf TEXT NOT NULL DEFAULT '', codprzpgto INTEGER NOT NULL DEFAULT 0, ativo INTEGER NOT NULL DEFAULT 1, "
            "criado_em TEXT NOT NULL)"),
        QStringLiteral("CREATE INDEX cliente_empresa_nome ON cliente (empresa_cod, nome)"),
        QStringLiteral(
            "CREATE TABLE cliente_limite (id INTEGER PRIMARY KEY, cliente_cod INTEGER NOT NULL REFERENCES "
            "cliente(cod), "
            "limite_tipo TEXT NOT NULL, limite_status TEXT NOT NULL, limite_validade TEXT, "
            "limite_credito REAL NOT NULL, aprovador_cod INTEGER REFERENCES usuario(cod), "
            "limite_ultima_analise TEXT, limite_data_alteracao TEXT, limite_observacao TEXT NOT NULL DEFAULT '')"),
        QStringLiteral("CREATE INDEX cliente_limite_cliente ON cliente_limite (cliente_cod)"),
        QStringLiteral("CREATE TABLE cliente_credito (id INTEGER PRIMARY KEY, cliente_cod INTEGER NOT NULL REFERENCES "
                       "cliente(cod), "
                       "dtacd TEXT NOT NULL, hist TEXT NOT NULL, tipcd TEXT NOT NULL, vlr REAL NOT NULL, "
                       "usuario_cod INTEGER REFERENCES usuario(cod))"),
        QStringLiteral("CREATE INDEX cliente_credito_cliente ON cliente_credito (cliente_cod, dtacd)"),
        QStringLiteral(
            "CREATE TABLE cliente_endereco (id INTEGER PRIMARY KEY, cliente_cod INTEGER NOT NULL REFERENCES "
            "cliente(cod), "
            "tpoend TEXT, endrco TEXT NOT NULL, numend TEXT NOT NULL DEFAULT '', compend TEXT NOT NULL DEFAULT '', "
            "bairro TEXT NOT NULL DEFAULT '', cidade TEXT NOT NULL DEFAULT '', uf TEXT NOT NULL DEFAULT '', "
            "cep TEXT NOT NULL DEFAULT '')"),
        QStringLiteral("CREATE INDEX cliente_endereco_cliente ON cliente_endereco (cliente_cod)"),
        QStringLiteral("CREATE TABLE cliente_contato (id INTEGER PRIMARY KEY, cliente_cod INTEGER NOT NULL REFERENCES "
                       "cliente(cod), "
                       "tpotel TEXT, dddtel TEXT NOT NULL DEFAULT '', numtel TEXT NOT NULL DEFAULT '', cnt TEXT NOT "
                       "NULL DEFAULT '', "
                       "email TEXT NOT NULL DEFAULT '', fnlemail TEXT NOT NULL DEFAULT '')"),
        QStringLiteral("CREATE INDEX cliente_contato_cliente ON cliente_contato (cliente_cod)"),
    }},
    &seed,
};
const SchemaRegistration kRegistration(kPart);

} // namespace

} // namespace orvala::server

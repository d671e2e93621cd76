// The NF-e the company issued for its sales: about half of the finished
// orders (every one of today's), series 1 numbered in issue order, the
// customer as on the order, and the tax authority's answer (mostly
// authorised, a few cancelled, denied, voided or still in process).

#include "server/nfekey.h"
#include "server/schemapart.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>

namespace orvala::server {

namespace {

// Seeds the nfe table with one invoice per chosen sale. For each company, sales with stavnd F or D
// are read in issue order, and the kept ones are numbered 1, 2, 3 and so on within that company.
// For each kept sale, random draws pick one of the five Situation records, the CFOP, the
// environment, a trash flag and an optional note. nfekey::make builds the access key from the
// company's state, the issue day, the CNPJ, series 1, the number and a random eight-digit code.
// Only situations whose protocol flag is set get a protocol number and an authorisation time.
struct Situation
{
    // Stored as the situacao text of the invoice.
    const char *situacao;
    // Status code stored with its message in cstat and msnstat.
    int cstat;
    const char *mensagem;
    // When true, the invoice gets nprot and dtaaut; when false, nprot stays empty and dtaaut stays
    // NULL.
    bool protocol;
};

const Situation kAuthorised{"Autorizada", 100, "Autorizado o uso da NF-e", true};
const Situation kCancelled{"Cancelada", 101, "Cancelamento de NF-e homologado", true};
const Situation kDenied{"Denegada", 302, "Uso Denegado: Irregularidade fiscal do destinatário", true};
const Situation kVoided{"Inutilizada", 102, "Inutilização de número homologado", false};
const Situation kInProcess{"Em processo", 103, "Lote recebido com sucesso", false};

// One of these is picked for about one invoice in six; the pick uses indexes 0 to 3, so it depends
// on there being four entries.
const char *const kObservations[] = {"Entrega agendada com o cliente", "Mercadoria retirada no balcão",
                                     "Pedido do cliente nº 4471", "Documento emitido conforme pedido"};

bool seed(SeedContext &s)
{
    // The fixed seed makes the invoices the same on every run over the same sales.
    SeedRandom rng(20250601);
    SeedStatement insert(
        s,
        QStringLiteral("INSERT INTO nfe (empresa_cod, venda_cod, nnf, serie, tpamb, situacao, cstat, msnstat, "
                       "cli_nome, cli_cnpjcpf, cli_uf, demi, dsaient, dtaaut, nprot, vl_doc, idnfe, natop, cfop, "
                       "emailsend, obs, lixeira) VALUES (?, ?, ?, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                       "?, ?)"));
    // ISO date used as a prefix to recognise sales issued today from their timestamp text.
    const QString today = s.today.toString(Qt::ISODate);
    QSqlQuery companies(s.db);
    if (!companies.exec(QStringLiteral("SELECT cod, cnpj, uf FROM empresa ORDER BY cod"))) {
        s.error = companies.lastError().text();
        return false;
    }
    struct Company
    {
        qint64 cod;
        QString cnpj;
        QString uf;
    };
    // The companies are read into a list before any per-company sales query is prepared.
    QList<Company> list;
    while (companies.next())
        list.append({companies.value(0).toLongLong(), companies.value(1).toString(), companies.value(2).toString()});

    for (const Company &company : list) {
        QSqlQuery q(s.db);
        // The issue stamp falls back to the order date when there is no closing date. The document
        // number is the CNPJ when cgc is not empty, otherwise the CPF, otherwise ''. The LEFT JOIN
        // keeps sales that have no customer.
        q.prepare(QStringLiteral(
            "SELECT v.cod, COALESCE(v.dtafch, v.data_pedido), v.vlrtotliq, COALESCE(c.nome, ''), "
            "COALESCE(NULLIF(c.cgc, ''), c.cpf, ''), COALESCE(c.uf, ''), c.stafisjrd FROM venda v "
            "LEFT JOIN cliente c ON c.cod = v.cliente_cod WHERE v.empresa_cod = ? AND v.stavnd IN ('F', 'D') "
            "ORDER BY COALESCE(v.dtafch, v.data_pedido), v.cod"));
        q.addBindValue(company.cod);
        if (!q.exec()) {
            s.error = q.lastError().text();
            return false;
        }
        // Numbering restarts for each company, so nnf is sequential within a company and not
        // across companies.
        qint64 number = 0;
        while (q.next()) {
            const QString issued = q.value(1).toString();
            const bool ofToday = issued.startsWith(today);
            // Today's sales are always kept, and no draw is spent on them; any other sale is
            // skipped when the draw is 50 or more.
            if (!ofToday && rng.between(0, 99) >= 50)
                continue;
            ++number;
            const QString uf = q.value(5).toString();
            const bool inState = uf == company.uf;
            const bool person = q.value(6).toString() == u"F";
            // Inside the state, 5405 is chosen on a quarter of the draws and 5102 otherwise;
            // outside it, a customer whose stafisjrd is F gets 6108 and any other gets 6102; the
            // draw is made only inside the state.
            const QString cfop = inState ? (rng.between(0, 3) == 0 ? QStringLiteral("5405") : QStringLiteral("5102"))
                                         : (person ? QStringLiteral("6108") : QStringLiteral("6102"));
            const int roll = rng.between(0, 999);
            // Out of 1000 draws: 880 authorised, 60 cancelled, 15 denied, 20 voided and 25 still
            // in process.
            const Situation &sit = roll < 880   ? kAuthorised
                                   : roll < 940 ? kCancelled
                                   : roll < 955 ? kDenied
                                   : roll < 975 ? kVoided
                                                : kInProcess;
            // About 5 invoices in 100 go to environment 2; the rest go to environment 1.
            const int environment = rng.between(0, 99) < 5 ? 2 : 1;
            const QDate day = QDate::fromString(issued.left(10), Qt::ISODate);
            const QString key = nfekey::make(company.uf, day, company.cnpj, 1, number, rng.between(10000000, 99999999));
            QString protocol;
            QVariant authorised;
            if (sit.protocol) {
                // Two digits of state code, two of the year, and eleven from two five-digit draws.
                // If stateCode gave 35 and the year ended in 24, draws of 123 and 45 would give
                // 123·100000 + 45 = 12300045, padded to "00012300045", so the protocol would be
                // "352400012300045".
                protocol = QStringLiteral("%1%2%3")
                               .arg(nfekey::stateCode(company.uf), 2, 10, QChar(u'0'))
                               .arg(day.year() % 100, 2, 10, QChar(u'0'))
                               .arg(static_cast<qint64>(rng.between(0, 99999)) * 100000 + rng.between(0, 99999), 11, 10,
                                    QChar(u'0'));
                // The first 19 characters hold the date and time without fractions; authorisation
                // comes 5 to 90 seconds after issue.
                authorised = QDateTime::fromString(issued.left(19), Qt::ISODate)
                                 .addSecs(rng.between(5, 90))
                                 .toString(Qt::ISODate);
            }
            // A few notes were moved to the trash (never today's).
            const bool trash = !ofToday && rng.between(0, 999) < 25;
            // The second draw, which picks the note, is made only when the first one is 0.
            const QString note =
                rng.between(0, 5) == 0 ? QString::fromUtf8(kObservations[rng.between(0, 3)]) : QString();
            // The values follow the column order of the insert, with serie written as a literal 1
            // in the SQL. demi gets the full stamp and dsaient only the date; emailsend is a draw
            // from 0 to 3.
            if (!insert.run({company.cod,
                             q.value(0),
                             number,
                             environment,
                             QString::fromUtf8(sit.situacao),
                             sit.cstat,
                             QString::fromUtf8(sit.mensagem),
                             q.value(3),
                             q.value(4),
                             uf,
                             issued.left(19),
                             issued.left(10),
                             authorised,
                             protocol,
                             q.value(2),
                             key,
                             QStringLiteral("Venda de mercadoria"),
                             cfop,
                             rng.between(0, 3),
                             note,
                             trash ? 1 : 0}))
                return false;
        }
    }
    return true;
}

const SchemaPart kPart{
    "nfe_emitida",
    61,
    {{
        // tpamb: 1 production, 2 homologation. lixeira: 1 in the trash.
        QStringLiteral(
            "CREATE TABLE nfe (id INTEGER PRIMARY KEY, empresa_cod INTEGER NOT NULL REFERENCES empresa(cod), "
            "venda_cod INTEGER REFERENCES venda(cod), nnf INTEGER NOT NULL, serie INTEGER NOT NULL DEFAULT 1, "
            "tpamb INTEGER NOT NULL DEFAULT 1, situacao TEXT NOT NULL, cstat INTEGER NOT NULL DEFAULT 0, "
            "msnstat TEXT NOT NULL DEFAULT '', cli_nome TEXT NOT NULL DEFAULT '', "
            "cli_cnpjcpf TEXT NOT NULL DEFAULT '', cli_uf TEXT NOT NULL DEFAULT '', demi TEXT NOT NULL, "
            "dsaient TEXT, dtaaut TEXT, nprot TEXT NOT NULL DEFAULT '', vl_doc REAL NOT NULL DEFAULT 0, "
            "idnfe TEXT NOT NULL DEFAULT '', natop TEXT NOT NULL DEFAULT '', cfop TEXT NOT NULL DEFAULT '', "
            "emailsend INTEGER NOT NULL DEFAULT 0, obs TEXT NOT NULL DEFAULT '', lixeira INTEGER NOT NULL DEFAULT 0)"),
        QStringLiteral("CREATE INDEX nfe_empresa_demi ON nfe (empresa_cod, demi)"),
    }},
    &seed,
};
const SchemaRegistration kRegistration(kPart);

} // namespace

} // namespace orvala::server

// Inbound NF-e of the last six months as the distribution service delivers
// them to the first company: its suppliers' invoices (the keys of its
// purchases), events attached to them (cancellations, corrections) and
// summaries, each with its NSU in sequence; and the recipient
// manifestations sent for most of the keys.

#include "server/schemapart.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace orvala::server {

namespace {

// Generates company 1's inbound NF-e feed and its recipient manifestations from the company's own
// purchases. seed reads each purchase with an access key issued in the last six months, which
// compras_nota fills into compra.chnfe. Each invoice yields one invoice Document, plus at random
// an event Document and a summary Document. All documents are then stably sorted by received time
// and given consecutive NSUs, so NSU order follows arrival, not issue. A second pass over the same
// invoices writes one or two manifestation rows for about 60 % of the keys.
struct Invoice
{
    QString chave, cnpj, xnome, issued;
    double valor;
};

// One nfe_entrada row before its NSU is assigned. seed fills it with positional brace
// initializers, so reordering these fields silently swaps values. received feeds both
// dh_recebimento and data_inclusao.
struct Document
{
    QString received; // orders the NSUs
    QString chave, cnpj, xnome, tipo, schema, situacao, emissao, protocolo, tipoEvento, descrEvento, dhEvento,
        nprotEvento;
    double valor = 0;
};

// Appends random digits until the text is 15 characters long, e.g. "135" plus twelve digits; a
// prefix that already has 15 or more characters is returned unchanged.
QString protocol(SeedRandom &rng, const QString &prefix)
{
    QString out = prefix;
    while (out.size() < 15)
        out.append(QChar(u'0' + rng.between(0, 9)));
    return out;
}

bool seed(SeedContext &s)
{
    // Every status, time and event below is drawn from this generator in invoice order, so
    // changing one draw shifts the later ones.
    SeedRandom rng(20250601);
    // yyyy-MM-dd text; compared as text against dtaemissao, it orders the same way as the dates.
    const QString since = s.today.addMonths(-6).toString(Qt::ISODate);
    QList<Invoice> invoices;
    {
        QSqlQuery q(s.db);
        // Only company 1's purchases with a non-empty key, ordered by issue date and id so each
        // invoice takes its draws in a fixed sequence.
        q.prepare(QStringLiteral("SELECT c.chnfe, f.cnpj, f.nome, c.dtaemissao, c.totvlrnota FROM compra c JOIN "
                                 "fornecedor f ON f.cod = c.fornecedor_cod WHERE c.empresa_cod = 1 AND c.chnfe <> '' "
                                 "AND c.dtaemissao >= ? ORDER BY c.dtaemissao, c.id"));
        q.addBindValue(since);
        if (!q.exec()) {
            s.error = q.lastError().text();
            return false;
        }
        // left(10) keeps only the date part of dtaemissao, the form that QDate::fromString parses
        // below.
        while (q.next())
            invoices.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                             q.value(3).toString().left(10), q.value(4).toDouble()});
    }
    QList<Document> docs;
    const QString empty = QStringLiteral("");
    for (const Invoice &inv : invoices) {
        const QDate issued = QDate::fromString(inv.issued, Qt::ISODate);
        // The issue date plus a random time from 07:00 to 18:59 at -03:00, e.g.
        // "2025-03-04T09:05:00-03:00".
        const QString dh = inv.issued
                           + QStringLiteral("T%1:%2:00-03:00")
                                 .arg(rng.between(7, 18), 2, 10, QChar(u'0'))
                                 .arg(rng.between(0, 59), 2, 10, QChar(u'0'));
        // Rolls 0-3 give Denegada, 4-8 Pendente and 9-99 Autorizada: 4, 5 and 91 in 100.
        const int roll = rng.between(0, 99);
        // The invoice is received at 22:00 on its issue day or the next.
        Document d{issued.addDays(rng.between(0, 1)).toString(Qt::ISODate) + QStringLiteral("T22:00:00"),
                   inv.chave,
                   inv.cnpj,
                   inv.xnome,
                   QStringLiteral("NFe"),
                   QStringLiteral("procNFe_v4.00.xsd"),
                   roll < 4   ? QStringLiteral("Denegada")
                   : roll < 9 ? QStringLiteral("Pendente")
                              : QStringLiteral("Autorizada"),
                   dh,
                   protocol(rng, QStringLiteral("135")),
                   empty,
                   empty,
                   empty,
                   empty,
                   inv.valor};
        // The protocol was already drawn in the initializer, so clearing it here leaves the
        // generator's sequence the same for every status.
        if (d.situacao == u"Pendente")
            d.protocolo = empty;
        // A few are cancelled by their issuer, others corrected.
        const int event = rng.between(0, 99);
        // Rolls 0-11 and 88-99 add an event, 24 in 100. Only a low roll on an authorized invoice
        // cancels it; every other event, including a low roll on a denied or pending invoice, is a
        // correction.
        if (event < 12 || event >= 88) {
            const bool cancel = event < 12 && d.situacao == u"Autorizada";
            if (cancel)
                d.situacao = QStringLiteral("Cancelada");
            const QString when =
                issued.addDays(rng.between(0, 3)).toString(Qt::ISODate) + QStringLiteral("T15:20:00-03:00");
            // The code pairs 110111 with Cancelamento and 110110 with Carta de Correção. The event
            // is received at 23:00 of its own day, so when that is the invoice's receipt day it
            // sorts after the invoice's 22:00.
            docs.append({QString(when.left(10) + QStringLiteral("T23:00:00")), inv.chave, inv.cnpj, inv.xnome,
                         QStringLiteral("Evento"), QStringLiteral("procEventoNFe_v1.00.xsd"),
                         QStringLiteral("Autorizada"), when, empty,
                         cancel ? QStringLiteral("110111") : QStringLiteral("110110"),
                         cancel ? QStringLiteral("Cancelamento") : QStringLiteral("Carta de Correção"), when,
                         protocol(rng, QStringLiteral("135")), 0});
        }
        // Appended after its event, so the stable sort keeps the event first only when both
        // received strings are equal.
        docs.append(d);
        // Some invoices first arrive as a summary.
        if (rng.between(0, 99) < 20) {
            // One summary in three has an empty tipo.
            const bool withKind = rng.between(0, 2) > 0;
            // Received at noon of the issue day, so it sorts before the full invoice, which
            // arrives at 22:00 that day or later.
            docs.append({issued.toString(Qt::ISODate) + QStringLiteral("T12:00:00"), inv.chave, inv.cnpj, inv.xnome,
                         withKind ? QStringLiteral("Resumo") : empty, QStringLiteral("resNFe_v1.01.xsd"),
                         QStringLiteral("Autorizada"), dh, empty, empty, empty, empty, empty, inv.valor});
        }
    }
    // The comparison is plain text, which orders correctly because every received string has the
    // same yyyy-MM-ddTHH:mm:ss layout; stability keeps generation order among equal times.
    std::stable_sort(docs.begin(), docs.end(),
                     [](const Document &a, const Document &b) { return a.received < b.received; });
    SeedStatement insert(s, QStringLiteral("INSERT INTO nfe_entrada (empresa_cod, nsu, chave, cnpj, xnome, "
                                           "tipo_documento, schema, situacao, dh_emissao, dh_recebimento, "
                                           "data_inclusao, valor, protocolo, tipo_evento, descr_evento, dh_evento, "
                                           "nprot_evento) VALUES (1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    // Pre-incremented, so the first NSU is 4101, stored as "000000000004101".
    qint64 nsu = 4100;
    for (const Document &d : docs) {
        // Yields the 19-character yyyy-MM-ddTHH:mm:ss form, dropping anything beyond it.
        const QString received = d.received.left(10) + QStringLiteral("T") + d.received.mid(11, 8);
        if (!insert.run({QStringLiteral("%1").arg(++nsu, 15, 10, QChar(u'0')), d.chave, d.cnpj, d.xnome, d.tipo,
                         d.schema, d.situacao, d.emissao, received, received, d.valor, d.protocolo, d.tipoEvento,
                         d.descrEvento, d.dhEvento, d.nprotEvento}))
            return false;
    }

    // Manifestations on about 60 % of the keys: mostly acknowledged, then
    // confirmed; a few refused by the authority as duplicates.
    SeedStatement manifest(
        s, QStringLiteral("INSERT INTO nfe_manifestacao (empresa_cod, chave, tipo_manifestacao, "
                          "status_retorno, protocolo, motivo, data_envio) VALUES (1, ?, ?, ?, ?, ?, ?)"));
    for (const Invoice &inv : invoices) {
        // Draws of 60-99 skip the key, so about 60 % of keys get manifestations.
        if (rng.between(0, 99) >= 60)
            continue;
        const QDate issued = QDate::fromString(inv.issued, Qt::ISODate);
        // Every manifested key starts with 210210. A roll of 0-54 adds 210200, 55-61 adds 210220
        // and 62-67 adds 210240; 68-99 adds nothing.
        QStringList kinds{QStringLiteral("210210")};
        const int roll = rng.between(0, 99);
        if (roll < 55)
            kinds << QStringLiteral("210200");
        else if (roll < 62)
            kinds << QStringLiteral("210220");
        else if (roll < 68)
            kinds << QStringLiteral("210240");
        // Each kind is sent one day later than the previous one: the first on issue + 1, the
        // second on issue + 2.
        int day = 1;
        for (const QString &kind : kinds) {
            const bool refused = rng.between(0, 99) < 6;
            // Uses a space instead of T; minutes 10-59 always have two digits, so no padding is
            // needed.
            const QString sent =
                issued.addDays(day++).toString(Qt::ISODate) + QStringLiteral(" 10:%1:00").arg(rng.between(10, 59));
            // Six in 100 sends are refused with status 573, no protocol and the duplicate-event
            // reason. Only accepted sends draw an 891 protocol, so a refusal shifts later draws.
            if (!manifest.run({inv.chave, kind, refused ? QStringLiteral("573") : QStringLiteral("135"),
                               refused ? empty : protocol(rng, QStringLiteral("891")),
                               refused ? QStringLiteral("Rejeição: Duplicidade de evento")
                                       : QStringLiteral("Evento registrado e vinculado a NF-e"),
                               sent}))
                return false;
        }
    }
    return true;
}

// UNIQUE (empresa_cod, nsu) rejects a repeated NSU within one company, so the numbering in seed
// must stay consecutive and distinct. Both tables are indexed on (empresa_cod, chave).
const SchemaPart kPart{
    "compras_nfe_entrada",
    34,
    {{
        QStringLiteral(
            "CREATE TABLE nfe_entrada (id INTEGER PRIMARY KEY, empresa_cod INTEGER NOT NULL REFERENCES "
            "empresa(cod), nsu TEXT NOT NULL, chave TEXT NOT NULL DEFAULT '', cnpj TEXT NOT NULL DEFAULT '', "
            "xnome TEXT NOT NULL DEFAULT '', tipo_documento TEXT NOT NULL DEFAULT '', schema TEXT NOT NULL "
            "DEFAULT '', situacao TEXT NOT NULL DEFAULT '', dh_emissao TEXT NOT NULL DEFAULT '', "
            "dh_recebimento TEXT NOT NULL DEFAULT '', data_inclusao TEXT NOT NULL DEFAULT '', valor REAL NOT "
            "NULL DEFAULT 0, protocolo TEXT NOT NULL DEFAULT '', tipo_evento TEXT NOT NULL DEFAULT '', "
            "descr_evento TEXT NOT NULL DEFAULT '', dh_evento TEXT NOT NULL DEFAULT '', nprot_evento TEXT "
            "NOT NULL DEFAULT '', UNIQUE (empresa_cod, nsu))"),
        QStringLiteral("CREATE INDEX nfe_entrada_chave ON nfe_entrada (empresa_cod, chave)"),
        QStringLiteral("CREATE TABLE nfe_manifestacao (id INTEGER PRIMARY KEY, empresa_cod INTEGER NOT NULL REFERENCES "
                       "empresa(cod), chave TEXT NOT NULL, tipo_manifestacao TEXT NOT NULL, status_retorno TEXT NOT "
                       "NULL, protocolo TEXT NOT NULL DEFAULT '', motivo TEXT NOT NULL DEFAULT '', data_envio TEXT NOT "
                       "NULL)"),
        QStringLiteral("CREATE INDEX nfe_manifestacao_chave ON nfe_manifestacao (empresa_cod, chave)"),
    }},
    &seed,
};
// Constructed after kPart in this file, so it receives an already initialized part.
const SchemaRegistration kRegistration(kPart);

} // namespace

} // namespace orvala::server

// The Purchasing views on the server: suppliers, purchases, quotations and
// inbound documents with their filters applied in SQL, and the figures of
// the purchasing dashboard.

#include "server/cnpj.h"
#include "server/cpf.h"
#include "server/nfekey.h"
#include "tests/server/moduletestbase.h"

#include <QDate>

#include <map>

using namespace orvala;
using namespace orvala::test;

namespace {

using Purchasing = ModuleTest;

// Returns the array under data.<key>, or an empty array when the answer has no data or no such
// key; the key is taken as Latin-1, so only ASCII keys fit.
QJsonArray rowsOf(const QJsonObject &answer, const char *key)
{
    return answer.value(QStringLiteral("data")).toObject().value(QLatin1String(key)).toArray();
}

// Reads an integer count from data, under total unless another key is given; a missing key reads
// as 0, so a failed command yields zero and not an error.
qint64 totalOf(const QJsonObject &answer, const char *key = "total")
{
    return answer.value(QStringLiteral("data")).toObject().value(QLatin1String(key)).toInteger();
}

// Builds a request payload from key/value pairs in the order given; a repeated key keeps the later
// value because insert replaces an existing entry.
QJsonObject p(std::initializer_list<std::pair<const char *, QJsonValue>> fields)
{
    QJsonObject o;
    for (const auto &[k, v] : fields)
        o.insert(QLatin1String(k), v);
    return o;
}

} // namespace

TEST_F(Purchasing, SuppliersAreSeededWithValidDocumentsAndFilteredByKindAndSearch)
{
    // A limite of 500 is well above the expected 60 to 80 suppliers, so a single page holds every
    // row and the loop below sees each supplier.
    const QJsonObject all = run(QStringLiteral("fornecedor.listar"), p({{"limite", 500}}));
    ASSERT_TRUE(isOk(all)) << qPrintable(messageOf(all));
    const qint64 total = totalOf(all);
    EXPECT_GE(total, 60);
    EXPECT_LE(total, 80);
    int legal = 0;
    for (const QJsonValue &v : rowsOf(all, "items")) {
        const QJsonObject s = v.toObject();
        // stafisjrd J marks a supplier whose cgc is checked with the CNPJ validator; every other
        // value has its cpf checked instead, so each row gets exactly one document check.
        if (s.value(QStringLiteral("stafisjrd")).toString() == u"J") {
            ++legal;
            EXPECT_TRUE(server::cnpj::isValid(s.value(QStringLiteral("cgc")).toString()))
                << qPrintable(s["nome"].toString());
        } else {
            EXPECT_TRUE(server::cpf::isValid(s.value(QStringLiteral("cpf")).toString()))
                << qPrintable(s["nome"].toString());
        }
    }
    // About three quarters of the suppliers must be J, within 0.06; with 70 suppliers that allows
    // 49 to 56 J rows.
    EXPECT_NEAR(legal / double(total), 0.75, 0.06);
    // The tipo filter must split the list exactly: J returns the counted legal ones and F the
    // rest, so no supplier falls into neither or both.
    EXPECT_EQ(totalOf(run(QStringLiteral("fornecedor.listar"), p({{"tipo", "J"}}))), legal);
    EXPECT_EQ(totalOf(run(QStringLiteral("fornecedor.listar"), p({{"tipo", "F"}}))), total - legal);
    // Seed variety: more than four states, some empty municipality and nomefnt fields, and
    // contacts whose tpotel is 'W ' with its trailing space, as the query spells it.
    EXPECT_GT(scalar(QStringLiteral("SELECT COUNT(DISTINCT uf) FROM fornecedor WHERE empresa_cod = 1")), 4);
    EXPECT_GT(scalar(QStringLiteral("SELECT COUNT(*) FROM fornecedor WHERE empresa_cod = 1 AND nomemun = ''")), 0);
    EXPECT_GT(scalar(QStringLiteral("SELECT COUNT(*) FROM fornecedor WHERE empresa_cod = 1 AND nomefnt = ''")), 0);
    EXPECT_GT(scalar(QStringLiteral("SELECT COUNT(*) FROM fornecedor_contato WHERE tpotel = 'W '")), 0);

    // A CNPJ typed bare or formatted, a CPF, an e-mail; wildcards are literal.
    const QJsonObject first =
        rowsOf(run(QStringLiteral("fornecedor.listar"), p({{"tipo", "J"}})), "items")[0].toObject();
    const QString cnpj = first.value(QStringLiteral("cgc")).toString();
    // Rebuilds the 14-digit CNPJ in punctuated form, e.g. 12345678000195 becomes
    // 12.345.678/0001-95, so the search must match both the bare and the formatted spelling.
    const QString formatted =
        cnpj.left(2) + u'.' + cnpj.mid(2, 3) + u'.' + cnpj.mid(5, 3) + u'/' + cnpj.mid(8, 4) + u'-' + cnpj.mid(12);
    for (const QString &busca : {cnpj, formatted}) {
        const QJsonArray found = rowsOf(run(QStringLiteral("fornecedor.listar"), p({{"busca", busca}})), "items");
        // Each spelling must find exactly one supplier, the one taken from the J list.
        ASSERT_EQ(found.size(), 1) << qPrintable(busca);
        EXPECT_EQ(found[0].toObject().value(QStringLiteral("cod")), first.value(QStringLiteral("cod")));
    }
    // An e-mail fragment must match more than ten suppliers, so the search reaches e-mail fields
    // and not only names and documents.
    EXPECT_GT(totalOf(run(QStringLiteral("fornecedor.listar"), p({{"busca", "compras@"}}))), 10);
    // % and _ must be matched literally and not as LIKE wildcards, so each finds nothing; an
    // unknown tipo must then fail instead of returning an empty list.
    EXPECT_EQ(totalOf(run(QStringLiteral("fornecedor.listar"), p({{"busca", "%"}}))), 0);
    EXPECT_EQ(totalOf(run(QStringLiteral("fornecedor.listar"), p({{"busca", "_"}}))), 0);
    EXPECT_FALSE(isOk(run(QStringLiteral("fornecedor.listar"), p({{"tipo", "X"}}))));
}

TEST_F(Purchasing, AddressesAndContactsOnlyOfTheSessionsCompany)
{
    // Smallest company-1 supplier that has at least one contact, so the contacts list below cannot
    // be empty for seed reasons.
    const qint64 own = static_cast<qint64>(
        scalar(QStringLiteral("SELECT MIN(fornecedor_cod) FROM fornecedor_contato c JOIN fornecedor f "
                              "ON f.cod = c.fornecedor_cod WHERE f.empresa_cod = 1")));
    const QJsonObject contacts = run(QStringLiteral("fornecedor.contatos"), p({{"cod", own}}));
    ASSERT_TRUE(isOk(contacts)) << qPrintable(messageOf(contacts));
    EXPECT_FALSE(rowsOf(contacts, "contatos").isEmpty());
    EXPECT_TRUE(isOk(run(QStringLiteral("fornecedor.enderecos"), p({{"cod", own}}))));

    // A company-2 supplier and a code that does not exist must both fail with the same message
    // carrying the code, so another company's supplier cannot be told apart from a missing one.
    const qint64 other =
        static_cast<qint64>(scalar(QStringLiteral("SELECT MIN(cod) FROM fornecedor WHERE empresa_cod = 2")));
    for (const char *command : {"fornecedor.enderecos", "fornecedor.contatos"}) {
        for (qint64 cod : {other, qint64(999999)}) {
            const QJsonObject a = run(QLatin1String(command), p({{"cod", cod}}));
            EXPECT_FALSE(isOk(a)) << command << " " << cod;
            EXPECT_EQ(messageOf(a), QStringLiteral("Fornecedor %1 não encontrado").arg(cod));
        }
    }
}

TEST_F(Purchasing, PurchasesAreSeededWithInvoicesWhoseTotalsAgree)
{
    // Shared FROM/WHERE tail so each count built from it is limited to company 1.
    const QString company = QStringLiteral(" FROM compra WHERE empresa_cod = 1");
    const double open = scalar(QStringLiteral("SELECT COUNT(*)") + company + QStringLiteral(" AND status = 'A'"));
    // The seed must hold 30 to 45 open purchases.
    EXPECT_GE(open, 30);
    EXPECT_LE(open, 45);
    // Some open purchases must have no invoice number, and some must have been issued more than 30
    // days before today.
    EXPECT_GT(scalar(QStringLiteral("SELECT COUNT(*)") + company + QStringLiteral(" AND status = 'A' AND ndoc = ''")),
              0);
    EXPECT_GT(
        scalar(QStringLiteral("SELECT COUNT(*)") + company + QStringLiteral(" AND status = 'A' AND dtaemissao < ?"),
               {QDate::currentDate().addDays(-30).toString(Qt::ISODate)}),
        0);
    // About 40 distinct suppliers, give or take 3, appear on company 1's purchases.
    EXPECT_NEAR(scalar(QStringLiteral("SELECT COUNT(DISTINCT fornecedor_cod)") + company), 40, 3);
    // Fractional quantities must exist, and the items must use exactly four distinct ICMS rates;
    // both queries cover every company.
    EXPECT_GT(scalar(QStringLiteral("SELECT COUNT(*) FROM compra_item WHERE qtde <> CAST(qtde AS INTEGER)")), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(DISTINCT icmsperc) FROM compra_item")), 4);
    EXPECT_GT(scalar(QStringLiteral("SELECT COUNT(*)") + company + QStringLiteral(" AND totvlripi > 0")), 0);
    EXPECT_GT(scalar(QStringLiteral("SELECT COUNT(*)") + company + QStringLiteral(" AND obs <> ''")), 0);
    // Every line and every invoice adds up.
    EXPECT_EQ(scalar(QStringLiteral(
                  "SELECT COUNT(*) FROM compra_item WHERE ABS(vlrtot - (ROUND(qtde * vlrunit, 2) - vlrdsc)) > 0.011")),
              0);
    // Header totals must equal the sums over their items, and totvlrnota must be products minus
    // discount plus freight plus IPI; no purchase of any company may be off by more than a cent.
    EXPECT_EQ(scalar(QStringLiteral(
                  "SELECT COUNT(*) FROM compra c WHERE ABS(c.totvlrprod - (SELECT SUM(ROUND(qtde * vlrunit, 2)) FROM "
                  "compra_item WHERE compra_id = c.id)) > 0.011 OR ABS(c.totvlrdsc - (SELECT SUM(vlrdsc) FROM "
                  "compra_item WHERE compra_id = c.id)) > 0.011 OR ABS(c.totvlrnota - (c.totvlrprod - c.totvlrdsc + "
                  "c.totvlrfrete + c.totvlripi)) > 0.011")),
              0);
    // The keys are valid and carry the supplier's CNPJ.
    QSqlQuery q(s_db->handle());
    // Only purchases with an invoice number are read, across every company, each with its
    // supplier's CNPJ.
    ASSERT_TRUE(s_db->run(q, QStringLiteral("SELECT c.chnfe, f.cnpj FROM compra c JOIN fornecedor f ON f.cod = "
                                            "c.fornecedor_cod WHERE c.ndoc <> ''")));
    int keys = 0;
    while (q.next()) {
        const QString key = q.value(0).toString();
        ASSERT_TRUE(server::nfekey::isValid(key)) << qPrintable(key);
        // Characters 6 through 19 of the key, 14 in all, must equal the supplier's CNPJ.
        EXPECT_EQ(key.mid(6, 14), q.value(1).toString());
        ++keys;
    }
    // More than 100 keys must have been checked, so an empty result cannot pass unnoticed.
    EXPECT_GT(keys, 100);
}

TEST_F(Purchasing, PurchasesAreListedByFilterAndOneIsFoundWithItsItems)
{
    // First page of 20; total_registros must count every company-1 purchase, not just the rows on
    // the page.
    const QJsonObject page = run(QStringLiteral("compras.listar"), p({{"limit", 20}, {"offset", 0}}));
    ASSERT_TRUE(isOk(page)) << qPrintable(messageOf(page));
    EXPECT_EQ(rowsOf(page, "compras").size(), 20);
    EXPECT_EQ(totalOf(page, "total_registros"),
              scalar(QStringLiteral("SELECT COUNT(*) FROM compra WHERE empresa_cod = 1")));
    // The window runs from 40 days ago to 10 days ago.
    const QString from = QDate::currentDate().addDays(-40).toString(Qt::ISODate);
    const QString until = QDate::currentDate().addDays(-10).toString(Qt::ISODate);
    // For each status, the filtered total must equal the SQL count with BETWEEN, which includes
    // both ends of the window.
    for (const char *status : {"A", "F", "C"}) {
        const QJsonObject a = run(QStringLiteral("compras.listar"),
                                  p({{"status", status}, {"dataini", from}, {"datafim", until}, {"limit", 500}}));
        ASSERT_TRUE(isOk(a));
        EXPECT_EQ(totalOf(a, "total_registros"),
                  scalar(QStringLiteral("SELECT COUNT(*) FROM compra WHERE empresa_cod = 1 AND status = ? AND "
                                        "dtaemissao BETWEEN ? AND ?"),
                         {QLatin1String(status), from, until}))
            << status;
    }
    // The key and the invoice number find their purchase; wildcards are literal.
    QSqlQuery q(s_db->handle());
    // Newest company-1 purchase that has a key, so the search by key below has one known answer.
    ASSERT_TRUE(s_db->run(q, QStringLiteral("SELECT id, chnfe, ndoc FROM compra WHERE empresa_cod = 1 AND chnfe <> '' "
                                            "ORDER BY id DESC LIMIT 1")));
    ASSERT_TRUE(q.next());
    const qint64 id = q.value(0).toLongLong();
    const QJsonArray byKey =
        rowsOf(run(QStringLiteral("compras.listar"), p({{"busca", q.value(1).toString()}})), "compras");
    // Searching by the full key must return only that purchase.
    ASSERT_EQ(byKey.size(), 1);
    EXPECT_EQ(byKey[0].toObject().value(QStringLiteral("id")).toInteger(), id);
    EXPECT_EQ(totalOf(run(QStringLiteral("compras.listar"), p({{"busca", "%"}})), "total_registros"), 0);
    // A month of 13 makes the start date invalid, and the command must fail instead of ignoring
    // the filter.
    EXPECT_FALSE(isOk(run(QStringLiteral("compras.listar"), p({{"dataini", "2024-13-01"}}))));

    const QJsonObject found = run(QStringLiteral("compras.buscar"), p({{"id", id}}));
    ASSERT_TRUE(isOk(found)) << qPrintable(messageOf(found));
    const QJsonObject compra = dataOf(found).value(QStringLiteral("compra")).toObject();
    const QJsonArray itens = compra.value(QStringLiteral("itens")).toArray();
    ASSERT_FALSE(itens.isEmpty());
    // qtd_itens must match the number of items returned.
    EXPECT_EQ(itens.size(), compra.value(QStringLiteral("qtd_itens")).toInt());
    double sum = 0;
    for (const QJsonValue &i : itens)
        sum += i.toObject().value(QStringLiteral("vlrtot")).toDouble();
    // Each vlrtot already has its discount subtracted, so the sum of the items must equal products
    // minus discount within a cent.
    EXPECT_NEAR(sum,
                compra.value(QStringLiteral("totvlrprod")).toDouble()
                    - compra.value(QStringLiteral("totvlrdsc")).toDouble(),
                0.011);
    // The answer must also carry the joined supplier fields and these header fields.
    for (const char *field : {"nome_fornecedor", "cnpj_fornecedor", "fone_fornecedor", "serie", "chnfe", "totvlricms"})
        EXPECT_TRUE(compra.contains(QLatin1String(field))) << field;

    const qint64 other =
        static_cast<qint64>(scalar(QStringLiteral("SELECT MIN(id) FROM compra WHERE empresa_cod = 2")));
    // Another company's purchase and a missing id must give the same message.
    for (qint64 missing : {other, qint64(99999999)}) {
        const QJsonObject a = run(QStringLiteral("compras.buscar"), p({{"id", missing}}));
        EXPECT_FALSE(isOk(a));
        EXPECT_EQ(messageOf(a), QStringLiteral("Compra não encontrada"));
    }
}

TEST_F(Purchasing, QuotationsAreSeededListedAndComparedWithTheirOffersInOrder)
{
    // As with suppliers, 500 covers the expected 45 to 60 quotations, so the loop sees every row.
    const QJsonObject all = run(QStringLiteral("cotacao.listar"), p({{"limite", 500}}));
    ASSERT_TRUE(isOk(all)) << qPrintable(messageOf(all));
    const qint64 total = totalOf(all);
    EXPECT_GE(total, 45);
    EXPECT_LE(total, 60);
    std::map<QString, int> byStatus;
    for (const QJsonValue &v : rowsOf(all, "cotacoes")) {
        const QJsonObject c = v.toObject();
        ++byStatus[c.value(QStringLiteral("status")).toString()];
        // dtabx must be empty exactly when status is not F, so every F quotation has a date and no
        // other status does.
        EXPECT_EQ(c.value(QStringLiteral("dtabx")).toString().isEmpty(),
                  c.value(QStringLiteral("status")).toString() != u"F");
    }
    // Status mix is about 30% A, 55% F and 15% C, each within its own tolerance; with 50
    // quotations, A may be 9 to 21.
    EXPECT_NEAR(byStatus["A"] / double(total), 0.30, 0.12);
    EXPECT_NEAR(byStatus["F"] / double(total), 0.55, 0.12);
    EXPECT_NEAR(byStatus["C"] / double(total), 0.15, 0.10);
    // The C filter must return the same count the loop found.
    EXPECT_EQ(totalOf(run(QStringLiteral("cotacao.listar"), p({{"status", "C"}}))), byStatus["C"]);
    // Seed variety: quotations with no protocol, offers with no delivery date, and items with no
    // offer at all.
    EXPECT_GT(scalar(QStringLiteral("SELECT COUNT(*) FROM cotacao WHERE empresa_cod = 1 AND protocolo = ''")), 0);
    EXPECT_GT(scalar(QStringLiteral("SELECT COUNT(*) FROM cotacao_oferta WHERE dtaent = ''")), 0);
    EXPECT_GT(scalar(QStringLiteral("SELECT COUNT(*) FROM cotacao_item i WHERE NOT EXISTS (SELECT 1 FROM "
                                    "cotacao_oferta o WHERE o.item_id = i.id)")),
              0);
    // Some item has two offers at its lowest price.
    EXPECT_GT(scalar(QStringLiteral("SELECT COUNT(*) FROM (SELECT o.item_id FROM cotacao_oferta o WHERE o.vlrunit = "
                                    "(SELECT MIN(vlrunit) FROM cotacao_oferta WHERE item_id = o.item_id) GROUP BY "
                                    "o.item_id HAVING COUNT(*) > 1)")),
              0);
    // A search for COT- must find some quotations, while _ must be taken literally and find none.
    EXPECT_GT(totalOf(run(QStringLiteral("cotacao.listar"), p({{"busca", "COT-"}}))), 0);
    EXPECT_EQ(totalOf(run(QStringLiteral("cotacao.listar"), p({{"busca", "_"}}))), 0);

    // First company-1 quotation with an item that has more than two offers, so the order check
    // below has at least two adjacent pairs to compare.
    const qint64 id = static_cast<qint64>(scalar(QStringLiteral(
        "SELECT i.cotacao_id FROM cotacao_item i JOIN cotacao c ON c.id = i.cotacao_id WHERE c.empresa_cod = 1 AND "
        "(SELECT COUNT(*) FROM cotacao_oferta WHERE item_id = i.id) > 2 ORDER BY i.id LIMIT 1")));
    const QJsonObject found = run(QStringLiteral("cotacao.buscar"), p({{"id", id}}));
    ASSERT_TRUE(isOk(found)) << qPrintable(messageOf(found));
    const QJsonObject cotacao = dataOf(found).value(QStringLiteral("cotacao")).toObject();
    bool checked = false;
    for (const QJsonValue &item : cotacao.value(QStringLiteral("itens")).toArray()) {
        const QJsonArray offers = item.toObject().value(QStringLiteral("ofertas")).toArray();
        // Offers within each item must come in ascending id order.
        for (qsizetype i = 1; i < offers.size(); ++i) {
            EXPECT_LT(offers[i - 1].toObject().value(QStringLiteral("id")).toInteger(),
                      offers[i].toObject().value(QStringLiteral("id")).toInteger());
            checked = true;
        }
    }
    // Fails if no item had two or more offers, where the loop would have asserted nothing.
    EXPECT_TRUE(checked);
    const qint64 other =
        static_cast<qint64>(scalar(QStringLiteral("SELECT MIN(id) FROM cotacao WHERE empresa_cod = 2")));
    // Another company's quotation and a missing id must give the same message.
    for (qint64 missing : {other, qint64(99999999)}) {
        const QJsonObject a = run(QStringLiteral("cotacao.buscar"), p({{"id", missing}}));
        EXPECT_FALSE(isOk(a));
        EXPECT_EQ(messageOf(a), QStringLiteral("Cotação não encontrada"));
    }
}

TEST_F(Purchasing, InboundDocumentsAreSeededFilteredAndOpenedWithTheirXmlAndManifestations)
{
    const QJsonObject all = run(QStringLiteral("nfeentrada.listar"), p({{"limite", 500}}));
    ASSERT_TRUE(isOk(all)) << qPrintable(messageOf(all));
    const qint64 total = totalOf(all);
    EXPECT_GE(total, 150);
    EXPECT_LE(total, 250);
    // The three tipo_documento filters must partition the list: NFe, Evento and outros must add up
    // to the unfiltered total, so outros must take every other type.
    const qint64 nfe = totalOf(run(QStringLiteral("nfeentrada.listar"), p({{"tipo_documento", "NFe"}})));
    const qint64 events = totalOf(run(QStringLiteral("nfeentrada.listar"), p({{"tipo_documento", "Evento"}})));
    const qint64 others = totalOf(run(QStringLiteral("nfeentrada.listar"), p({{"tipo_documento", "outros"}})));
    EXPECT_EQ(nfe + events + others, total);
    // About 65% NFe and 20% events, each within 0.08.
    EXPECT_NEAR(nfe / double(total), 0.65, 0.08);
    EXPECT_NEAR(events / double(total), 0.20, 0.08);
    // Each situacao value must have at least one document.
    for (const char *situacao : {"Autorizada", "Cancelada", "Denegada", "Pendente"})
        EXPECT_GT(totalOf(run(QStringLiteral("nfeentrada.listar"), p({{"situacao", situacao}}))), 0) << situacao;
    // NSUs of 15 digits in sequence; a cancellation cancels its NF-e.
    const QJsonArray rows = rowsOf(all, "documentos");
    // The list comes newest first. Each NSU after the first must have 15 characters and be one
    // less than the row above it; e.g. 000000000000120 follows 000000000000121.
    for (qsizetype i = 1; i < rows.size(); ++i) {
        const QString nsu = rows[i].toObject().value(QStringLiteral("nsu")).toString();
        ASSERT_EQ(nsu.size(), 15);
        EXPECT_EQ(rows[i - 1].toObject().value(QStringLiteral("nsu")).toString().toLongLong(), nsu.toLongLong() + 1);
    }
    // No row with this tipo_evento may lack an NFe row with the same chave whose situacao is
    // Cancelada.
    EXPECT_EQ(scalar(QStringLiteral(
                  "SELECT COUNT(*) FROM nfe_entrada e WHERE e.tipo_evento = '110111' AND NOT EXISTS (SELECT 1 FROM "
                  "nfe_entrada n WHERE n.chave = e.chave AND n.tipo_documento = 'NFe' AND n.situacao = 'Cancelada')")),
              0);
    // Seed variety: rows of another event type, a manifestation with status_retorno 573, and four
    // distinct manifestation types.
    EXPECT_GT(scalar(QStringLiteral("SELECT COUNT(*) FROM nfe_entrada WHERE tipo_evento = '110110'")), 0);
    EXPECT_GT(scalar(QStringLiteral("SELECT COUNT(*) FROM nfe_manifestacao WHERE status_retorno = '573'")), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(DISTINCT tipo_manifestacao) FROM nfe_manifestacao")), 4);

    // The latest manifestation of a key is its row's; the XML agrees.
    QJsonObject doc;
    // Takes the first NFe row that has a last manifestation, in the listing's order.
    for (const QJsonValue &v : rows) {
        if (v.toObject().value(QStringLiteral("tipo_documento")) == QStringLiteral("NFe")
            && !v.toObject().value(QStringLiteral("ultima_manifestacao")).toString().isEmpty()) {
            doc = v.toObject();
            break;
        }
    }
    ASSERT_FALSE(doc.isEmpty());
    const QString key = doc.value(QStringLiteral("chave")).toString();
    const QJsonArray sent =
        rowsOf(run(QStringLiteral("nfeentrada.manifestacoes"), p({{"chave", key}})), "manifestacoes");
    ASSERT_FALSE(sent.isEmpty());
    // Only the last element is compared, so the manifestations must be listed with the newest at
    // the end.
    EXPECT_EQ(sent.last().toObject().value(QStringLiteral("tipo_manifestacao")),
              doc.value(QStringLiteral("ultima_manifestacao")));
    const QJsonObject found = run(QStringLiteral("nfeentrada.buscar"), p({{"id", doc.value(QStringLiteral("id"))}}));
    ASSERT_TRUE(isOk(found));
    const QJsonObject documento = dataOf(found).value(QStringLiteral("documento")).toObject();
    const QString xml = documento.value(QStringLiteral("xml_descompactado")).toString();
    // The decompressed XML must carry the key in its Id attribute and the row's valor with two
    // decimals in vNF, e.g. 1234.5 is looked for as <vNF>1234.50</vNF>.
    EXPECT_TRUE(xml.contains(QStringLiteral("Id=\"NFe") + key + u'"'));
    EXPECT_TRUE(xml.contains(
        QStringLiteral("<vNF>%1</vNF>").arg(documento.value(QStringLiteral("valor")).toDouble(), 0, 'f', 2)));
    // Searching by the key must count every row with that chave, so the NFe and any of its events
    // are found together.
    EXPECT_EQ(totalOf(run(QStringLiteral("nfeentrada.listar"), p({{"busca", key}}))),
              scalar(QStringLiteral("SELECT COUNT(*) FROM nfe_entrada WHERE chave = ?"), {key}));
    EXPECT_EQ(totalOf(run(QStringLiteral("nfeentrada.listar"), p({{"busca", "%"}}))), 0);

    // Another company sees none of them.
    const QString otherToken = token(QStringLiteral("admin"), 2);
    const QJsonObject other =
        call(QStringLiteral("nfeentrada.buscar"), p({{"id", doc.value(QStringLiteral("id"))}}), otherToken);
    EXPECT_FALSE(isOk(other));
    EXPECT_EQ(messageOf(other), QStringLiteral("Documento não encontrado"));
    EXPECT_TRUE(
        rowsOf(call(QStringLiteral("nfeentrada.manifestacoes"), p({{"chave", key}}), otherToken), "manifestacoes")
            .isEmpty());
}

TEST_F(Purchasing, DashboardPanelsAgreeWithThePurchases)
{
    const QDate today = QDate::currentDate();
    // Month filter for the current year and month, shared by the KPI and status panels.
    const QJsonObject month{{QStringLiteral("ano"), today.year()}, {QStringLiteral("mes"), today.month()}};
    const QJsonObject kpis =
        dataOf(run(QStringLiteral("compras.dashboard_kpis"), month)).value(QStringLiteral("kpis")).toObject();
    // By status: open + finished = total_compras's value; cancelled apart.
    double open = 0, finished = 0;
    // Only the Aberto and Finalizado rows are read; a status absent from the answer leaves its
    // value at 0.
    for (const QJsonValue &v : rowsOf(run(QStringLiteral("compras.dashboard_por_status"), month), "status")) {
        const QJsonObject r = v.toObject();
        if (r.value(QStringLiteral("status_descricao")) == QStringLiteral("Aberto"))
            open = r.value(QStringLiteral("valor_total")).toDouble();
        if (r.value(QStringLiteral("status_descricao")) == QStringLiteral("Finalizado"))
            finished = r.value(QStringLiteral("valor_total")).toDouble();
    }
    // The two values must add up to the month's valor_total KPI within a cent.
    EXPECT_NEAR(open + finished, kpis.value(QStringLiteral("valor_total")).toDouble(), 0.011);

    QJsonObject limited = month;
    limited.insert(QStringLiteral("limit"), 3);
    // Both top lists with limit 3 must return one to three rows sorted by valor_total descending.
    // The rows are taken from the first value of data in QJsonObject's sorted key order, whatever
    // that key is called.
    for (const char *command : {"compras.dashboard_top_fornecedores", "compras.dashboard_top_produtos"}) {
        const QJsonObject data = dataOf(run(QLatin1String(command), limited));
        const QJsonArray rows = data.begin()->toArray();
        ASSERT_LE(rows.size(), 3) << command;
        ASSERT_FALSE(rows.isEmpty()) << command;
        for (qsizetype i = 1; i < rows.size(); ++i)
            EXPECT_GE(rows[i - 1].toObject().value(QStringLiteral("valor_total")).toDouble(),
                      rows[i].toObject().value(QStringLiteral("valor_total")).toDouble());
    }
    // Each lead-time row needs min ≤ average ≤ max and a minimum no lower than zero; an empty list
    // passes.
    for (const QJsonValue &v : rowsOf(run(QStringLiteral("compras.dashboard_prazo_entrega"), {}), "lead_time")) {
        const QJsonObject r = v.toObject();
        EXPECT_LE(r.value(QStringLiteral("prazo_min_dias")).toDouble(),
                  r.value(QStringLiteral("prazo_medio_dias")).toDouble());
        EXPECT_LE(r.value(QStringLiteral("prazo_medio_dias")).toDouble(),
                  r.value(QStringLiteral("prazo_max_dias")).toDouble());
        EXPECT_GE(r.value(QStringLiteral("prazo_min_dias")).toDouble(), 0);
    }
    // Called with no payload; its open-quotation count must match the SQL count of status A in
    // company 1.
    EXPECT_EQ(dataOf(run(QStringLiteral("compras.dashboard_cotacoes")))
                  .value(QStringLiteral("resumo"))
                  .toObject()
                  .value(QStringLiteral("cotacoes_abertas"))
                  .toInt(),
              scalar(QStringLiteral("SELECT COUNT(*) FROM cotacao WHERE empresa_cod = 1 AND status = 'A'")));

    // With limit 50, total_pedidos must count every open purchase, the list must be sorted by
    // dias_aberto descending, and its first row must hold max_dias_aberto.
    const QJsonObject opened =
        dataOf(run(QStringLiteral("compras.dashboard_pedidos_abertos"), {{QStringLiteral("limit"), 50}}));
    const QJsonArray pedidos = opened.value(QStringLiteral("pedidos")).toArray();
    const QJsonObject totais = opened.value(QStringLiteral("totais")).toObject();
    EXPECT_EQ(totais.value(QStringLiteral("total_pedidos")).toInt(),
              scalar(QStringLiteral("SELECT COUNT(*) FROM compra WHERE empresa_cod = 1 AND status = 'A'")));
    ASSERT_FALSE(pedidos.isEmpty());
    EXPECT_EQ(pedidos[0].toObject().value(QStringLiteral("dias_aberto")),
              totais.value(QStringLiteral("max_dias_aberto")));
    for (qsizetype i = 1; i < pedidos.size(); ++i)
        EXPECT_GE(pedidos[i - 1].toObject().value(QStringLiteral("dias_aberto")).toInt(),
                  pedidos[i].toObject().value(QStringLiteral("dias_aberto")).toInt());

    // With and without a payable: every purchase of the period counted once.
    const QJsonObject year{{QStringLiteral("ano"), today.year()}};
    // Over the whole year, purchases with and without a payable must add up to the total_compras
    // KPI, so none is skipped or counted twice; at least one must have a payable.
    const QJsonObject pay = dataOf(run(QStringLiteral("compras.dashboard_pagamentos"), year))
                                .value(QStringLiteral("pagamentos"))
                                .toObject();
    const QJsonObject yearKpis =
        dataOf(run(QStringLiteral("compras.dashboard_kpis"), year)).value(QStringLiteral("kpis")).toObject();
    EXPECT_EQ(pay.value(QStringLiteral("total_com_financeiro")).toInt()
                  + pay.value(QStringLiteral("total_sem_financeiro")).toInt(),
              yearKpis.value(QStringLiteral("total_compras")).toInt());
    EXPECT_GT(pay.value(QStringLiteral("total_com_financeiro")).toInt(), 0);
    // A month of 13 must be refused by the top-products panel.
    EXPECT_FALSE(isOk(run(QStringLiteral("compras.dashboard_top_produtos"),
                          {{QStringLiteral("mes"), 13}, {QStringLiteral("ano"), 2024}})));
}

// nfeentrada: the inbound NF-e documents of the company page by page, one
// with its XML, and the manifestations sent for a key.

#include "server/commandtable.h"
#include "server/database.h"
#include "server/params.h"
#include "server/period.h"

#include <QJsonArray>
#include <QXmlStreamWriter>

namespace orvala::server {

namespace {

// listar and buscar share these columns. The subquery takes the company's latest manifestation for
// the key: newest data_envio, with a higher id winning ties. It gives '' when none exists, and
// matching empresa_cod leaves out manifestations that other companies sent for the same key.
const QString kColumns = QStringLiteral(
    "d.id, d.nsu, d.xnome, d.cnpj, d.tipo_documento, d.schema, d.situacao, d.dh_emissao, d.valor, d.chave, "
    "COALESCE((SELECT m.tipo_manifestacao FROM nfe_manifestacao m WHERE m.empresa_cod = d.empresa_cod AND m.chave = "
    "d.chave ORDER BY m.data_envio DESC, m.id DESC LIMIT 1), '') AS ultima_manifestacao");

// listar: `limite` (1–500, 20), `offset`, `tipo_documento` ("NFe",
// "Evento", or "outros" for every other kind), `situacao`, `dataini` and
// `datafim` (on the issue date, both ends included), `busca` on the key,
// the CNPJ, the issuer and the NSU. Newest NSU first.
Reply listar(CommandContext &ctx)
{
    // Every parameter is read before the single p.ok() check, which returns the error Params
    // recorded.
    Params p(ctx.data);
    const qint64 limite = p.integer(QStringLiteral("limite"), 20, 1, 500);
    const qint64 offset = p.integer(QStringLiteral("offset"), 0, 0, std::numeric_limits<int>::max());
    // tipo_documento is trimmed but not upper-cased, so it is compared exactly as sent, and
    // "outros" works only in that spelling.
    const QString tipo = p.text(QStringLiteral("tipo_documento"), QString()).trimmed();
    const QString situacao = p.text(QStringLiteral("situacao"), QString()).trimmed();
    const QString from = p.text(QStringLiteral("dataini"), QString()).trimmed();
    const QString until = p.text(QStringLiteral("datafim"), QString()).trimmed();
    const QString busca = p.text(QStringLiteral("busca"), QString()).trimmed();
    if (!p.ok())
        return Envelope::failure(p.error());
    // The dates are only validated here; the trimmed strings are bound as text below.
    if (!from.isEmpty() && !isoDate(from).isValid())
        return Envelope::failure(QStringLiteral("Data inicial inválida"));
    if (!until.isEmpty() && !isoDate(until).isValid())
        return Envelope::failure(QStringLiteral("Data final inválida"));
    QString where = QStringLiteral("FROM nfe_entrada d WHERE d.empresa_cod = ?");
    QVariantList filter{ctx.empresaCod()};
    // "outros" adds a fixed NOT IN with no bound value, so filter gains nothing in that branch.
    // Any other non-empty text is bound as one exact type.
    if (tipo == u"outros") {
        where += QStringLiteral(" AND d.tipo_documento NOT IN ('NFe', 'Evento')");
    } else if (!tipo.isEmpty()) {
        where += QStringLiteral(" AND d.tipo_documento = ?");
        filter << tipo;
    }
    // situacao is bound exactly as given; no set of allowed values is checked.
    if (!situacao.isEmpty()) {
        where += QStringLiteral(" AND d.situacao = ?");
        filter << situacao;
    }
    // The first ten characters of dh_emissao are the date part, so both ends include the whole
    // day.
    if (!from.isEmpty()) {
        where += QStringLiteral(" AND substr(d.dh_emissao, 1, 10) >= ?");
        filter << from;
    }
    if (!until.isEmpty()) {
        where += QStringLiteral(" AND substr(d.dh_emissao, 1, 10) <= ?");
        filter << until;
    }
    if (!busca.isEmpty()) {
        // One pattern is bound four times, covering the key, the CNPJ, the issuer and the NSU.
        const QString pattern = containsPattern(busca);
        where += QStringLiteral(" AND (d.chave LIKE ? ESCAPE '\\' OR d.cnpj LIKE ? ESCAPE '\\' "
                                "OR d.xnome LIKE ? ESCAPE '\\' OR d.nsu LIKE ? ESCAPE '\\'");
        filter << pattern << pattern << pattern << pattern;
        QString digits;
        for (const QChar c : busca) {
            if (c.isDigit())
                digits.append(c);
        }
        // When busca is already all digits, the cnpj pattern above covers it, so the extra clause
        // is added only when characters were removed. "12.345" adds a search for "12345"; "12345"
        // adds nothing.
        if (!digits.isEmpty() && digits != busca) { // a CNPJ typed with its punctuation
            where += QStringLiteral(" OR d.cnpj LIKE ? ESCAPE '\\'");
            filter << containsPattern(digits);
        }
        where += u')';
    }
    Database &db = ctx.services.db;
    // The count shares where and filter with the page, so total covers every page.
    QSqlQuery *q = db.cached(QStringLiteral("SELECT COUNT(*) ") + where, filter);
    if (!q || !q->next())
        return Envelope::failure(Database::internalError());
    const qint64 total = q->value(0).toLongLong();
    // A space separates kColumns from where. LIMIT ? OFFSET ? take the last two binds.
    q = db.cached(QStringLiteral("SELECT ") + kColumns + u' ' + where
                      + QStringLiteral(" ORDER BY d.nsu DESC LIMIT ? OFFSET ?"),
                  filter + QVariantList{limite, offset});
    if (!q)
        return Envelope::failure(Database::internalError());
    return Envelope::success(QJsonObject{{QStringLiteral("total"), total}}, QStringLiteral("documentos"),
                             Database::rowsJson(*q));
}

// The document's XML as the distribution service delivers it, from its
// stored fields.
QString documentXml(const QJsonObject &d)
{
    // For a field that is absent or not a string, QJsonValue::toString gives an empty string, so a
    // missing column writes an empty element rather than failing.
    auto text = [&d](const char *field) { return d.value(QLatin1String(field)).toString(); };
    // The value is written with exactly two decimals, so 1234.5 becomes "1234.50".
    const QString valor = QString::number(d.value(QStringLiteral("valor")).toDouble(), 'f', 2);
    QString xml;
    QXmlStreamWriter w(&xml);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    const QString ns = QStringLiteral("http://www.portalfiscal.inf.br/nfe");
    const QString tipo = text("tipo_documento");
    // Three shapes are chosen by tipo_documento: an event, a full NFe, and a summary for any other
    // type.
    if (tipo == u"Evento") {
        w.writeStartElement(QStringLiteral("procEventoNFe"));
        w.writeDefaultNamespace(ns);
        w.writeAttribute(QStringLiteral("versao"), QStringLiteral("1.00"));
        w.writeStartElement(QStringLiteral("evento"));
        w.writeStartElement(QStringLiteral("infEvento"));
        // The Id joins "ID", the event type, the key and a fixed "01".
        w.writeAttribute(QStringLiteral("Id"),
                         QStringLiteral("ID") + text("tipo_evento") + text("chave") + QStringLiteral("01"));
        w.writeTextElement(QStringLiteral("CNPJ"), text("cnpj"));
        w.writeTextElement(QStringLiteral("chNFe"), text("chave"));
        w.writeTextElement(QStringLiteral("dhEvento"), text("dh_evento"));
        w.writeTextElement(QStringLiteral("tpEvento"), text("tipo_evento"));
        w.writeStartElement(QStringLiteral("detEvento"));
        w.writeTextElement(QStringLiteral("descEvento"), text("descr_evento"));
        // These three calls close detEvento, infEvento and evento in that order, leaving the root
        // open for retEvento.
        w.writeEndElement();
        w.writeEndElement();
        w.writeEndElement();
        w.writeStartElement(QStringLiteral("retEvento"));
        w.writeStartElement(QStringLiteral("infEvento"));
        // cStat is a fixed value and is not read from the row.
        w.writeTextElement(QStringLiteral("cStat"), QStringLiteral("135"));
        w.writeTextElement(QStringLiteral("nProt"), text("nprot_evento"));
        w.writeEndElement();
        w.writeEndElement();
        // Closes the procEventoNFe root.
        w.writeEndElement();
    } else if (tipo == u"NFe") {
        w.writeStartElement(QStringLiteral("nfeProc"));
        w.writeDefaultNamespace(ns);
        w.writeAttribute(QStringLiteral("versao"), QStringLiteral("4.00"));
        w.writeStartElement(QStringLiteral("NFe"));
        w.writeStartElement(QStringLiteral("infNFe"));
        // The Id is "NFe" followed by the key.
        w.writeAttribute(QStringLiteral("Id"), QStringLiteral("NFe") + text("chave"));
        w.writeAttribute(QStringLiteral("versao"), QStringLiteral("4.00"));
        w.writeStartElement(QStringLiteral("ide"));
        w.writeTextElement(QStringLiteral("dhEmi"), text("dh_emissao"));
        w.writeEndElement();
        w.writeStartElement(QStringLiteral("emit"));
        w.writeTextElement(QStringLiteral("CNPJ"), text("cnpj"));
        w.writeTextElement(QStringLiteral("xNome"), text("xnome"));
        w.writeEndElement();
        w.writeStartElement(QStringLiteral("total"));
        w.writeStartElement(QStringLiteral("ICMSTot"));
        w.writeTextElement(QStringLiteral("vNF"), valor);
        w.writeEndElement();
        w.writeEndElement();
        // These two calls close infNFe and then NFe, so protNFe opens directly under the root.
        w.writeEndElement();
        w.writeEndElement();
        w.writeStartElement(QStringLiteral("protNFe"));
        w.writeStartElement(QStringLiteral("infProt"));
        w.writeTextElement(QStringLiteral("chNFe"), text("chave"));
        w.writeTextElement(QStringLiteral("nProt"), text("protocolo"));
        w.writeEndElement();
        w.writeEndElement();
        w.writeEndElement();
    } else {
        // The summary puts the key, CNPJ, name, issue date and value side by side under one
        // element.
        w.writeStartElement(QStringLiteral("resNFe"));
        w.writeDefaultNamespace(ns);
        w.writeAttribute(QStringLiteral("versao"), QStringLiteral("1.01"));
        w.writeTextElement(QStringLiteral("chNFe"), text("chave"));
        w.writeTextElement(QStringLiteral("CNPJ"), text("cnpj"));
        w.writeTextElement(QStringLiteral("xNome"), text("xnome"));
        w.writeTextElement(QStringLiteral("dhEmi"), text("dh_emissao"));
        w.writeTextElement(QStringLiteral("vNF"), valor);
        w.writeEndElement();
    }
    // writeEndDocument closes anything still open and ends the document.
    w.writeEndDocument();
    return xml;
}

// buscar: the document `id` of the company, with its XML.
Reply buscar(CommandContext &ctx)
{
    Params p(ctx.data);
    const qint64 id = p.integer(QStringLiteral("id"), 1, std::numeric_limits<qint64>::max() / 2);
    if (!p.ok())
        return Envelope::failure(p.error());
    // buscar adds the protocol and event columns that documentXml reads. The empresa_cod match
    // answers another company's document as not found.
    QSqlQuery *q = ctx.services.db.cached(
        QStringLiteral("SELECT ") + kColumns
            + QStringLiteral(", d.protocolo, d.dh_recebimento, d.data_inclusao, d.tipo_evento, d.descr_evento, "
                             "d.dh_evento, d.nprot_evento FROM nfe_entrada d WHERE d.id = ? AND d.empresa_cod = ?"),
        {id, ctx.empresaCod()});
    if (!q)
        return Envelope::failure(Database::internalError());
    if (!q->next())
        return Envelope::failure(QStringLiteral("Documento não encontrado"));
    QJsonObject documento = Database::row(*q);
    // The XML is built only from the row just read and is returned beside those fields as
    // xml_descompactado.
    documento.insert(QStringLiteral("xml_descompactado"), documentXml(documento));
    return Envelope::success(QJsonObject{{QStringLiteral("documento"), documento}});
}

// manifestacoes: the manifestations the company sent for `chave`, oldest
// first.
Reply manifestacoes(CommandContext &ctx)
{
    Params p(ctx.data);
    // The trimmed key is bound together with the company code. A key without manifestations
    // returns an empty list rather than an error.
    const QString chave = p.text(QStringLiteral("chave")).trimmed();
    if (!p.ok())
        return Envelope::failure(p.error());
    // id breaks ties between manifestations with the same data_envio.
    QSqlQuery *q = ctx.services.db.cached(
        QStringLiteral("SELECT id, tipo_manifestacao, status_retorno, protocolo, motivo, data_envio FROM "
                       "nfe_manifestacao WHERE empresa_cod = ? AND chave = ? ORDER BY data_envio, id"),
        {ctx.empresaCod(), chave});
    if (!q)
        return Envelope::failure(Database::internalError());
    return Envelope::success(QJsonObject{{QStringLiteral("manifestacoes"), Database::rows(*q)}});
}

const CommandTable kTable{
    {"nfeentrada.listar", Access::Company, &listar, "compras.nfe_entrada"},
    {"nfeentrada.buscar", Access::Company, &buscar, "compras.nfe_entrada"},
    {"nfeentrada.manifestacoes", Access::Company, &manifestacoes, "compras.nfe_entrada"},
};

} // namespace

} // namespace orvala::server

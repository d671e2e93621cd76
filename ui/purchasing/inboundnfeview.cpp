/*
 * Lists inbound NF-e documents in a PagedList configured by a ListSpec. Rows come from
 * nfeEntradaListar in the documentos field with limit/offset paging, narrowed by document-type
 * tabs, a trimmed search, a situation combo and a date range. Activating a row opens an
 * InboundNfeDialog for its id, and the view keeps at most one such dialog open through m_dialog.
 */
#include "ui/purchasing/inboundnfeview.h"

#include "ui/purchasing/inboundnfedialog.h"
#include "ui/purchasing/inboundnfetexts.h"
#include "ui/services/commandcatalogue.h"
#include "ui/shell/widgets/formatters.h"
#include "ui/shell/widgets/jsontext.h"
#include "ui/shell/widgets/listcolumns.h"
#include "ui/shell/widgets/pagedlist.h"

#include <QVBoxLayout>

namespace orvala::purchasing {

InboundNfeView::InboundNfeView(CommandCatalogue &catalogue, QWidget *parent) : QWidget(parent), m_catalogue(catalogue)
{
    setObjectName(QStringLiteral("inboundNfeView"));

    ListSpec spec;
    spec.title = QStringLiteral("NF-e de Entrada");
    spec.noneText = QStringLiteral("Nenhum documento");
    spec.emptyText = QStringLiteral("Nenhum documento encontrado");
    spec.errorFallback = QStringLiteral("Erro ao carregar");
    spec.fetch = [](CommandCatalogue &c, const QJsonObject &p) { return c.nfeEntradaListar(p); };
    spec.rowsField = QStringLiteral("documentos");
    spec.paging = ListSpec::Paging::LimitOffset;
    spec.pageSize = kPageSize;
    auto kind = [](const char *value) {
        return QJsonObject{{QStringLiteral("tipo_documento"), QString::fromLatin1(value)}};
    };
    spec.tabs = {{QString(), QStringLiteral("Todos"), {}},
                 {QStringLiteral("NFe"), QStringLiteral("NF-e"), kind("NFe")},
                 {QStringLiteral("Evento"), QStringLiteral("Eventos"), kind("Evento")},
                 {QStringLiteral("outros"), QStringLiteral("Outros"), kind("outros")}};
    spec.search = ListSpec::Search::Trimmed;
    spec.searchOnKeystroke = true;
    spec.searchPlaceholder = QStringLiteral("Chave, CNPJ, emitente… (Enter)");
    // The situation values equal the codes of inboundnfe::situations, and the empty value stands
    // for all situations.
    spec.combos = {{QStringLiteral("situacao"),
                    {{QString(), QStringLiteral("Todas situações")},
                     {QStringLiteral("Autorizada"), QStringLiteral("Autorizada")},
                     {QStringLiteral("Cancelada"), QStringLiteral("Cancelada")},
                     {QStringLiteral("Denegada"), QStringLiteral("Denegada")},
                     {QStringLiteral("Pendente"), QStringLiteral("Pendente")}}}};
    spec.dateRange = true;
    // The date range goes under dataini and datafim.
    spec.startField = QStringLiteral("dataini");
    spec.endField = QStringLiteral("datafim");
    spec.exportName = QStringLiteral("nfe-de-entrada");
    spec.placeholderRows = 6;
    spec.idField = QStringLiteral("id");

    JsonColumn type = col::computed(QStringLiteral("Tipo"), QStringLiteral("tipo_documento"), &inboundnfe::kindOf);
    type.kind = ColumnKind::Badge;
    type.alignment = Qt::AlignCenter;
    // Every type badge uses the neutral tone, whatever the kind.
    type.tone = [](const QJsonObject &) { return Tone::Neutral; };
    JsonColumn situation =
        col::status(QStringLiteral("Situação"), QStringLiteral("situacao"), inboundnfe::situations());
    situation.format = [](const QJsonObject &r) {
        const QString s = json::text(r, "situacao").trimmed();
        return s.isEmpty() ? QString() : inboundnfe::situations().label(s); // no badge without a situation
    };
    JsonColumn manifestation =
        col::computed(QStringLiteral("Manifestação"), QStringLiteral("ultima_manifestacao"), [](const QJsonObject &r) {
            const QString label = inboundnfe::manifestationLabel(r.value(u"ultima_manifestacao"));
            // A blank ultima_manifestacao shows a dash with the muted tone; any other value shows
            // its label with the info tone.
            return label.isEmpty() ? QStringLiteral("—") : label;
        });
    manifestation.kind = ColumnKind::Badge;
    manifestation.alignment = Qt::AlignCenter;
    manifestation.tone = [](const QJsonObject &r) {
        return json::text(r, "ultima_manifestacao").trimmed().isEmpty() ? Tone::Muted : Tone::Info;
    };
    spec.columns = {
        col::code(QStringLiteral("NSU"), QStringLiteral("nsu")),
        col::text(QStringLiteral("Emitente"), QStringLiteral("xnome")),
        col::document(QStringLiteral("CNPJ"), QStringLiteral("cnpj")),
        type,
        situation,
        col::dateTime(QStringLiteral("Emissão"), QStringLiteral("dh_emissao")),
        col::money(QStringLiteral("Valor"), QStringLiteral("valor")),
        manifestation,
        col::computed(QStringLiteral("Chave"), QStringLiteral("chave"),
                      [](const QJsonObject &r) { return inboundnfe::shortKey(json::text(r, "chave").trimmed()); }),
    };
    spec.footer = [](const ListFooterContext &f) {
        // The footer counts and sums only the rows the model holds for the current page, not the
        // whole result.
        return std::pair{QStringLiteral("Total da página (%1 documentos)").arg(f.model.rowsHeld()),
                         fmt::money(f.model.sum(QStringLiteral("valor")))};
    };
    // Only the row's id is passed on, and the dialog loads the document again by that id.
    spec.open = [this](const QJsonObject &row) { openDocument(row.value(u"id")); };

    m_list = new PagedList(catalogue, std::move(spec), this);
    m_list->setObjectName(QStringLiteral("inboundNfeList"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->addWidget(m_list);
    m_list->reload();
}

InboundNfeDialog *InboundNfeView::dialog() const
{
    return m_dialog.data();
}

void InboundNfeView::openDocument(const QJsonValue &id)
{
    // A dialog that is already open is closed first; because WA_DeleteOnClose was set when it was
    // created, closing it also deletes it.
    if (m_dialog)
        m_dialog->close();
    // The dialog is parented to the view and deletes itself when closed.
    m_dialog = new InboundNfeDialog(m_catalogue, id, this);
    m_dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_dialog->open();
}

} // namespace orvala::purchasing

/*
 * Shows one inbound NF-e in a DetailDialog. The constructor asks nfeEntradaBuscar for the id and
 * hands the answer's documento object to fill. fill sets the subtitle and, once per dialog, builds
 * a LazyTabs with a Detalhe page built from that object and a Manifestações page fetched by the
 * document's access key. fillDetail lays out the tiles, key card, event notice and an optional XML
 * viewer. fillManifestations shows the rows or an empty notice and records in m_noManifestations
 * whether the last answer was empty, which the tab-change handler reads to ask again.
 */
#include "ui/purchasing/inboundnfedialog.h"

#include "ui/purchasing/inboundnfetexts.h"
#include "ui/shell/widgets/detailsection.h"
#include "ui/shell/widgets/formatters.h"
#include "ui/shell/widgets/jsontablemodel.h"
#include "ui/shell/widgets/jsontext.h"
#include "ui/shell/widgets/labels.h"
#include "ui/shell/widgets/lazytabs.h"
#include "ui/shell/widgets/listdelegate.h"
#include "ui/shell/widgets/tablefit.h"

#include <QHeaderView>
#include <QJsonArray>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>

namespace orvala::purchasing {

namespace {

using json::text;

// Adds a word-wrapped label to the layout and returns it, so callers can set a tone or style on
// it.
QLabel *line(QWidget *parent, QVBoxLayout *layout, const QString &value, const QString &objectName = {})
{
    QLabel *label = plainLabel(value, parent, objectName);
    label->setWordWrap(true);
    layout->addWidget(label);
    return label;
}

} // namespace

InboundNfeDialog::InboundNfeDialog(CommandCatalogue &catalogue, const QJsonValue &id, QWidget *parent)
    : DetailDialog(QStringLiteral("NF-e de Entrada #") + json::text(id), parent), m_catalogue(catalogue)
{
    setObjectName(QStringLiteral("inboundNfeDialog"));
    resize(900, 720);
    slot()->setFallback(QStringLiteral("Erro"));
    // The loader captures the catalogue's address and the id by value, so the catalogue must
    // outlive the dialog's load.
    CommandCatalogue *c = &catalogue;
    // A missing or non-object documento becomes an empty object, which fill still lays out.
    load([c, id] { return c->nfeEntradaBuscar(id); },
         [this](const ServerAnswer &answer) { fill(answer.data().value(u"documento").toObject()); });
}

void InboundNfeDialog::fill(const QJsonObject &d)
{
    // The subtitle is the trimmed issuer name, else the CNPJ, or a dash when both are blank.
    QString who = text(d, "xnome").trimmed();
    if (who.isEmpty())
        who = json::textOrDash(d, "cnpj");
    setSubtitle(who);
    // On a second answer only the subtitle changes; the tabs and their pages stay as first built.
    if (m_tabs)
        return; // one document per dialog
    m_tabs = new LazyTabs;
    m_tabs->setObjectName(QStringLiteral("inboundNfeTabs"));
    const QString key = text(d, "chave").trimmed();
    // Its filler ignores the layout argument and fills m_tabs->page(Manifestacoes) through
    // fillManifestations.
    LazyTab manifestations{
        QStringLiteral("manifestacoes"),
        QStringLiteral("Manifestações"),
        {},
        QStringLiteral("manifestacoes"),
        QStringLiteral("Erro"),
        [this](QVBoxLayout *, const QJsonArray &rows) { fillManifestations(m_tabs->page(Manifestacoes), rows); }};
    // Without an access key, no load function is set for this tab.
    if (!key.isEmpty()) {
        CommandCatalogue *c = &m_catalogue;
        manifestations.load = [c, key] { return c->nfeEntradaManifestacoes(key); };
    }
    // The Detalhe tab captures a copy of the document and builds its page from it, with no further
    // request.
    m_tabs->setTabs({
        {QStringLiteral("detalhe"),
         QStringLiteral("Detalhe"),
         {},
         {},
         {},
         [this, d](QVBoxLayout *, const QJsonArray &) { fillDetail(m_tabs->page(Detalhe), d); }},
        manifestations,
    });
    // Opened again while the last answer had none: asked again.
    connect(m_tabs->tabs(), &QTabBar::currentChanged, this, [this, key](int tab) {
        // Asks again only when there is a key, the tab has loaded before and its last answer was
        // empty. A tab that already shows rows is left as it is.
        if (tab == Manifestacoes && !key.isEmpty() && m_tabs->isLoaded(Manifestacoes) && m_noManifestations)
            m_tabs->reloadTab(Manifestacoes);
    });
    addContent(m_tabs);
}

void InboundNfeDialog::fillDetail(QWidget *page, const QJsonObject &d)
{
    // Pages from LazyTabs are assumed to carry a QVBoxLayout, and the static_cast does not check
    // it.
    auto *layout = static_cast<QVBoxLayout *>(page->layout());
    auto *tiles = new DetailSection(QString(), 3, page);
    tiles->setObjectName(QStringLiteral("inboundNfeTiles"));
    const QString situation = text(d, "situacao").trimmed();
    // A blank CNPJ or situation gives an empty value instead of a formatted value or a table
    // label.
    tiles->setPairs({
        {QStringLiteral("Emitente"), text(d, "xnome")},
        {QStringLiteral("CNPJ"), text(d, "cnpj").trimmed().isEmpty() ? QString() : fmt::document(text(d, "cnpj"))},
        {QStringLiteral("Tipo"), inboundnfe::kindOf(d)},
        {QStringLiteral("Situação"), situation.isEmpty() ? QString() : inboundnfe::situations().label(situation)},
        {QStringLiteral("NSU"), text(d, "nsu")},
        {QStringLiteral("Protocolo"), text(d, "protocolo")},
    });
    // The situation tone is set only when there is a situation, matching the empty value above.
    if (!situation.isEmpty())
        tiles->setValueTone(QStringLiteral("Situação"), inboundnfe::situations().tone(situation));
    layout->addWidget(tiles);

    const QString key = text(d, "chave").trimmed();
    // The key card appears only for a non-blank key, and the key can be selected with the mouse to
    // be copied.
    if (!key.isEmpty()) {
        auto *box = new QFrame(page);
        box->setObjectName(QStringLiteral("inboundNfeKey"));
        box->setProperty("role", QStringLiteral("card"));
        auto *boxLayout = new QVBoxLayout(box);
        line(box, boxLayout, QStringLiteral("Chave de Acesso"))->setProperty("tone", QStringLiteral("muted"));
        QLabel *value = line(box, boxLayout, key, QStringLiteral("inboundNfeKeyText"));
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        value->setStyleSheet(QStringLiteral("font-family: monospace;"));
        layout->addWidget(box);
    }

    auto *dates = new DetailSection(QString(), 4, page);
    dates->setObjectName(QStringLiteral("inboundNfeDates"));
    dates->setPairs({
        {QStringLiteral("Emissão"), fmt::dateTime(text(d, "dh_emissao"))},
        {QStringLiteral("Recebimento"), fmt::dateTime(text(d, "dh_recebimento"))},
        {QStringLiteral("Inclusão"), fmt::dateTime(text(d, "data_inclusao"))},
        {QStringLiteral("Valor"), fmt::money(fmt::number(d.value(u"valor")))},
    });
    // The value tile is always tinted Info, including when the value is zero.
    dates->setValueTone(QStringLiteral("Valor"), Tone::Info);
    layout->addWidget(dates);

    // The event notice appears only when tipo_evento is non-blank, and its protocol line is added
    // only when nprot_evento is also non-blank.
    if (!text(d, "tipo_evento").trimmed().isEmpty()) {
        auto *box = new QFrame(page);
        box->setObjectName(QStringLiteral("inboundNfeEvent"));
        box->setProperty("role", QStringLiteral("notice"));
        auto *boxLayout = new QVBoxLayout(box);
        QLabel *title = line(box, boxLayout, QStringLiteral("Evento"));
        title->setProperty("tone", QStringLiteral("warning"));
        title->setStyleSheet(QStringLiteral("font-weight: 600;"));
        line(box, boxLayout, QStringLiteral("Tipo: ") + json::textOrDash(d, "tipo_evento"));
        line(box, boxLayout, QStringLiteral("Descrição: ") + json::textOrDash(d, "descr_evento"));
        line(box, boxLayout, QStringLiteral("Data: ") + fmt::dateTime(text(d, "dh_evento")));
        if (!text(d, "nprot_evento").trimmed().isEmpty())
            line(box, boxLayout, QStringLiteral("Protocolo evento: ") + text(d, "nprot_evento"));
        layout->addWidget(box);
    }

    const QString xml = text(d, "xml_descompactado");
    if (!xml.isEmpty()) {
        // The toggle and the viewer exist only when the document has XML text, so xmlToggle and
        // xmlView stay null otherwise.
        m_xmlToggle = new QPushButton(QStringLiteral("Mostrar XML descompactado"), page);
        m_xmlToggle->setObjectName(QStringLiteral("inboundNfeXmlToggle"));
        m_xmlToggle->setAutoDefault(false);
        layout->addWidget(m_xmlToggle, 0, Qt::AlignLeft);
        // Third-party text: shown as plain text, never interpreted.
        m_xml = new QPlainTextEdit(page);
        m_xml->setObjectName(QStringLiteral("inboundNfeXml"));
        m_xml->setReadOnly(true);
        m_xml->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        m_xml->setMinimumHeight(260);
        m_xml->setStyleSheet(QStringLiteral("font-family: monospace;"));
        m_xml->setPlainText(xml);
        m_xml->hide();
        layout->addWidget(m_xml);
        connect(m_xmlToggle, &QPushButton::clicked, this, [this] {
            // Each click flips the viewer's visibility and the button text, then calls
            // contentChanged on the tabs, since the page's height has changed.
            const bool show = m_xml->isHidden();
            m_xml->setVisible(show);
            m_xmlToggle->setText(show ? QStringLiteral("Ocultar XML") : QStringLiteral("Mostrar XML descompactado"));
            m_tabs->contentChanged();
        });
    }
}

void InboundNfeDialog::fillManifestations(QWidget *page, const QJsonArray &rows)
{
    auto *layout = static_cast<QVBoxLayout *>(page->layout());
    // The flag is set before the early return, so an empty answer is remembered for the tab-change
    // handler.
    m_noManifestations = rows.isEmpty();
    if (rows.isEmpty()) {
        QLabel *empty = plainLabel(QStringLiteral("Nenhuma manifestação enviada para esta chave."), page,
                                   QStringLiteral("inboundNfeNoManifestations"));
        empty->setProperty("tone", QStringLiteral("muted"));
        layout->addWidget(empty);
        return;
    }
    JsonColumn status(
        QStringLiteral("Status"), QStringLiteral("status_retorno"),
        [](const QJsonObject &r) { return json::textOrDash(r, "status_retorno"); }, false, {},
        [](const QJsonObject &r) {
            // Only a trimmed status_retorno of exactly 135 gets the success tone; any other
            // status, including a blank one, gets the danger tone.
            return json::text(r, "status_retorno").trimmed() == u"135" ? Tone::Success : Tone::Danger;
        },
        Qt::AlignCenter);
    status.kind = ColumnKind::Badge;
    auto *model = new JsonTableModel(
        {
            JsonColumn(QStringLiteral("Tipo"), QStringLiteral("tipo_manifestacao"),
                       [](const QJsonObject &r) {
                           // Known event codes show their label, an unknown code is shown as sent,
                           // and a blank one shows as a dash.
                           return json::orDash(inboundnfe::manifestationLabel(r.value(u"tipo_manifestacao")));
                       }),
            status,
            JsonColumn(QStringLiteral("Protocolo"), QStringLiteral("protocolo"),
                       [](const QJsonObject &r) { return json::textOrDash(r, "protocolo"); }),
            JsonColumn(QStringLiteral("Motivo"), QStringLiteral("motivo"),
                       [](const QJsonObject &r) { return json::textOrDash(r, "motivo"); }),
            JsonColumn(QStringLiteral("Enviado em"), QStringLiteral("data_envio"),
                       [](const QJsonObject &r) { return fmt::dateTime(json::text(r, "data_envio")); }),
        },
        page);
    model->setRows(rows);
    auto *table = new QTableView(page);
    table->setObjectName(QStringLiteral("inboundNfeManifestations"));
    table->setModel(model);
    table->setItemDelegate(new ListDelegate({}, table));
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setAlternatingRowColors(true);
    table->verticalHeader()->hide();
    table->resizeColumnsToContents();
    // Column 3 is Motivo, which takes the remaining width.
    table->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    table->setMinimumHeight(heightForRows(table, 320));
    layout->addWidget(table);
}

} // namespace orvala::purchasing

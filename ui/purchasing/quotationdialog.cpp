/*
 * Shows one quotation in a detail dialog. The constructor lays out a tile section, a hidden
 * observation card, a heading and an items host, then asks cotacaoBuscar for the id and hands the
 * answer's "cotacao" object to fill. fill writes the subtitle, status, tiles and observation, and
 * rebuilds one QuotationItemEntry per item. Each entry's toggled signal reaches toggleEntry with
 * that entry's index, and toggleEntry keeps at most one entry open.
 */
#include "ui/purchasing/quotationdialog.h"

#include "ui/purchasing/quotationitementry.h"
#include "ui/shell/widgets/codetable.h"
#include "ui/shell/widgets/detailsection.h"
#include "ui/shell/widgets/formatters.h"
#include "ui/shell/widgets/jsontext.h"
#include "ui/shell/widgets/labels.h"

#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvala::purchasing {

using json::text;

const CodeTable &QuotationDialog::statuses()
{
    // The function-local static is built once, on the first call. QuotationsView also uses it for
    // its Status column, so a code added here shows in both places.
    static const CodeTable table({
        {QStringLiteral("A"), QStringLiteral("Aberta"), Tone::Info},
        {QStringLiteral("F"), QStringLiteral("Finalizada"), Tone::Success},
        {QStringLiteral("C"), QStringLiteral("Cancelada"), Tone::Danger},
    });
    return table;
}

QuotationDialog::QuotationDialog(CommandCatalogue &catalogue, const QJsonValue &id, QWidget *parent)
    : DetailDialog(QStringLiteral("Cotação #") + json::text(id), parent)
{
    setObjectName(QStringLiteral("quotationDialog"));
    resize(900, 700);
    slot()->setFallback(QStringLiteral("Erro"));

    m_tiles = addSection(QString(), 4);
    m_tiles->setObjectName(QStringLiteral("quotationTiles"));

    // The note card starts hidden; fill shows it only when "obs" has text after trimming.
    m_note = new QFrame;
    m_note->setObjectName(QStringLiteral("quotationNote"));
    m_note->setProperty("role", QStringLiteral("card"));
    auto *noteLayout = new QVBoxLayout(m_note);
    QLabel *noteTitle = plainLabel(QStringLiteral("Observação"), m_note);
    noteTitle->setProperty("tone", QStringLiteral("muted"));
    noteTitle->setProperty("textSize", QStringLiteral("small"));
    noteLayout->addWidget(noteTitle);
    m_noteText = plainLabel({}, m_note, QStringLiteral("quotationNoteText"));
    m_noteText->setWordWrap(true);
    noteLayout->addWidget(m_noteText);
    addContent(m_note);
    m_note->hide();

    m_itemsHeading = plainLabel({}, nullptr, QStringLiteral("quotationItemsHeading"));
    m_itemsHeading->setStyleSheet(QStringLiteral("font-weight: 600;"));
    addContent(m_itemsHeading);
    m_itemsHost = new QWidget;
    m_itemsHost->setObjectName(QStringLiteral("quotationItems"));
    m_itemsLayout = new QVBoxLayout(m_itemsHost);
    m_itemsLayout->setContentsMargins(0, 0, 0, 0);
    m_itemsLayout->setSpacing(6);
    addContent(m_itemsHost);

    // The fetch lambda keeps the catalogue's address and a copy of id. The answer is read under
    // "cotacao", and if that key is missing, toObject hands fill an empty object.
    CommandCatalogue *c = &catalogue;
    load([c, id] { return c->cotacaoBuscar(id); },
         [this](const ServerAnswer &answer) { fill(answer.data().value(u"cotacao").toObject()); });
}

void QuotationDialog::fill(const QJsonObject &q)
{
    const QJsonArray items = q.value(u"itens").toArray();
    const QString protocol = text(q, "protocolo").trimmed();
    // When the protocol is blank after trimming, the subtitle falls back to the counts in
    // qtd_itens and qtd_fornecedores as formatted by fmt::count.
    setSubtitle(!protocol.isEmpty() ? protocol
                                    : QStringLiteral("%1 item(ns) · %2 fornecedor(es)")
                                          .arg(fmt::count(fmt::number(q.value(u"qtd_itens"))),
                                               fmt::count(fmt::number(q.value(u"qtd_fornecedores")))));
    const QString status = text(q, "status");
    setStatus(statuses().label(status), statuses().tone(status));
    m_tiles->setPairs({
        {QStringLiteral("Status"), status.isEmpty() ? QString() : statuses().label(status)},
        {QStringLiteral("Protocolo"), protocol},
        {QStringLiteral("Abertura"), fmt::date(text(q, "dtacd"))},
        {QStringLiteral("Baixa"), fmt::date(text(q, "dtabx"))},
        {QStringLiteral("Responsável"), text(q, "responsavel").trimmed()},
        {QStringLiteral("Itens"), QString::number(items.size())},
        {QStringLiteral("Fornecedores"), fmt::count(fmt::number(q.value(u"qtd_fornecedores")))},
    });
    const QString note = text(q, "obs").trimmed();
    m_noteText->setText(note);
    m_note->setVisible(!note.isEmpty());

    // Entries from an earlier fill are deleted before the new ones are built, so a second fill
    // does not stack duplicates under the heading.
    qDeleteAll(m_entries);
    m_entries.clear();
    m_itemsHeading->setText(QStringLiteral("Itens e Ofertas (%1)").arg(items.size()));
    for (const QJsonValue &v : items) {
        auto *entry = new QuotationItemEntry(v.toObject(), m_itemsHost);
        // The index is the entry's position in m_entries at the moment it is appended, which is
        // the same position toggleEntry's loop uses.
        const int index = static_cast<int>(m_entries.size());
        connect(entry, &QuotationItemEntry::toggled, this, [this, index] { toggleEntry(index); });
        m_itemsLayout->addWidget(entry);
        m_entries.append(entry);
    }
}

void QuotationDialog::toggleEntry(int index)
{
    // Every entry is set on each call, and only `index` flips its own state. Example: with entries
    // 0 to 2 and entry 1 open, toggleEntry(1) closes all three, and toggleEntry(2) opens 2 and
    // closes 1. An index out of range closes them all.
    for (int i = 0; i < m_entries.size(); ++i)
        m_entries[i]->setOpen(i == index && !m_entries[i]->isOpen());
}

} // namespace orvala::purchasing

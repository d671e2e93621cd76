/*
 * Lets the user see which product groups appear in the PDV and switch each one on or off. The view
 * keeps the server's groups in m_groups, loaded on first show and again on each refresh request.
 * refresh recounts the three stat cards and feeds the list the groups whose name matches the
 * filter box. A row action calls toggle, which marks the code busy in m_switching and sends the
 * wanted flag. On success, toggle writes that flag into m_groups through setFlag, which refreshes
 * again. A load failure, including a missing pdvfood column, becomes one text shown both in a
 * toast and in the list.
 */
#include "ui/sales/pdvgroupsview.h"

#include "ui/services/commandcatalogue.h"
#include "ui/services/whenready.h"
#include "ui/shell/widgets/callout.h"
#include "ui/shell/widgets/jsontext.h"
#include "ui/shell/widgets/labels.h"
#include "ui/shell/widgets/listcolumns.h"
#include "ui/shell/widgets/loadslot.h"
#include "ui/shell/widgets/pagedlist.h"
#include "ui/shell/widgets/statcard.h"
#include "ui/shell/widgets/toasthost.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace orvala::sales {

namespace {

bool visibleInPdv(const QJsonObject &group)
{
    // A missing or non-boolean pdvfood reads as false, so such a group counts as hidden.
    return group.value(u"pdvfood").toBool();
}

int codeOf(const QJsonObject &group)
{
    // A missing or non-numeric cod reads as 0.
    return group.value(u"cod").toInt();
}

QLabel *monospaced(const QString &text, QWidget *parent)
{
    QLabel *label = plainLabel(text, parent);
    label->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setWordWrap(true);
    return label;
}

} // namespace

QString PdvGroupsView::loadErrorText(const QString &error)
{
    // An error that mentions pdvfood or column, in any case, is treated as the migration not
    // having been run and is replaced by the instruction to run it. An empty error gets the
    // generic text.
    if (error.contains(QStringLiteral("pdvfood"), Qt::CaseInsensitive)
        || error.contains(QStringLiteral("column"), Qt::CaseInsensitive))
        return QStringLiteral("Execute a migration add_ctaprd_pdvfood.sql no banco de dados antes de usar esta tela.");
    return error.isEmpty() ? QStringLiteral("Erro ao carregar grupos") : error;
}

PdvGroupsView::PdvGroupsView(CommandCatalogue &catalogue, ToastHost *toasts, QWidget *parent)
    : QWidget(parent), m_catalogue(catalogue), m_toasts(toasts)
{
    setObjectName(QStringLiteral("pdvGroupsView"));
    m_load = new LoadSlot(this, QStringLiteral("Erro ao carregar grupos"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);
    QLabel *title = plainLabel(QStringLiteral("Grupos / Categorias no PDV"), this, QStringLiteral("pdvGroupsTitle"));
    title->setProperty("textSize", QStringLiteral("title"));
    layout->addWidget(title);
    QLabel *line = plainLabel(QStringLiteral("Controle quais categorias de produtos aparecem no OrvalaPDV. O PDV "
                                             "atualiza automaticamente na próxima carga."),
                              this, QStringLiteral("pdvGroupsLine"));
    line->setWordWrap(true);
    line->setProperty("tone", QStringLiteral("muted"));
    layout->addWidget(line);

    const QList<StatCard *> cards =
        addStatCardRow(layout, this,
                       {{QStringLiteral("Total"), QStringLiteral("pdvGroupsTotal"), Tone::Neutral,
                         QStringLiteral("grupos cadastrados")},
                        {QStringLiteral("Ativos no PDV"), QStringLiteral("pdvGroupsVisible"), Tone::Success,
                         QStringLiteral("aparecem no PDV")},
                        {QStringLiteral("Ocultos"), QStringLiteral("pdvGroupsHidden"), Tone::Neutral,
                         QStringLiteral("não aparecem no PDV")}});
    m_total = cards.at(0);
    m_visible = cards.at(1);
    m_hidden = cards.at(2);
    for (StatCard *card : cards)
        card->follow(m_load);

    auto *notice = new Callout(this);
    notice->setObjectName(QStringLiteral("pdvGroupsNotice"));
    notice->setTone(Tone::Warning);
    notice->setTitle(QStringLiteral("Pré-requisito de banco de dados"));
    notice->setText(QStringLiteral("Execute no banco de dados antes de usar:"));
    notice->layout()->addWidget(monospaced(
        QStringLiteral("ALTER TABLE estoque.ctaprd ADD COLUMN IF NOT EXISTS pdvfood BOOLEAN NOT NULL DEFAULT TRUE;"),
        notice));
    notice->layout()->addWidget(monospaced(QStringLiteral("— arquivo: migrations/add_ctaprd_pdvfood.sql"), notice));
    layout->addWidget(notice);

    m_filter = new QLineEdit(this);
    m_filter->setObjectName(QStringLiteral("pdvGroupsFilter"));
    m_filter->setPlaceholderText(QStringLiteral("Filtrar grupos..."));
    m_filter->setClearButtonEnabled(true);
    // Typing refilters the groups already held, through refresh; no request is sent.
    connect(m_filter, &QLineEdit::textChanged, this, &PdvGroupsView::refresh);
    layout->addWidget(m_filter);

    ListSpec spec;
    spec.title = QStringLiteral("Grupos");
    spec.noneText = QStringLiteral("Nenhum grupo");
    spec.emptyText = QStringLiteral("Nenhum grupo cadastrado.");
    spec.errorFallback = QStringLiteral("Erro ao carregar grupos");
    spec.rowsField = QStringLiteral("grupos");
    // The spec has no fetch, so rows reach the list only through feed in refresh.
    spec.paging = ListSpec::Paging::Unpaged;
    spec.search = ListSpec::Search::None;
    spec.refreshBusyText = QStringLiteral("Carregando grupos...");
    spec.exportName = QStringLiteral("grupos-pdv");
    spec.placeholderRows = 6;
    spec.summary = [](int total) { return QStringLiteral("%1 grupo(s)").arg(total); };

    // A headerless dot whose tone gives the PDV state at a glance.
    JsonColumn dot = col::computed(QString(), QString(), [](const QJsonObject &) { return QStringLiteral("●"); });
    dot.sortable = false;
    dot.tone = [](const QJsonObject &g) { return visibleInPdv(g) ? Tone::Success : Tone::Muted; };
    dot.alignment = Qt::AlignCenter;
    JsonColumn products = col::computed(QStringLiteral("Produtos Ativos"), QStringLiteral("total_produtos"),
                                        [](const QJsonObject &g) -> QString {
                                            const int n = g.value(u"total_produtos").toInt();
                                            return n == 0 ? QStringLiteral("0 (sem produtos)") : QString::number(n);
                                        });
    products.tone = [](const QJsonObject &g) {
        return g.value(u"total_produtos").toInt() == 0 ? Tone::Warning : Tone::Neutral;
    };
    products.alignment = Qt::AlignRight | Qt::AlignVCenter;
    // Sorts by the raw number rather than the shown text, so "0 (sem produtos)" sorts as 0.
    products.sortKey = [](const QJsonObject &g) { return g.value(u"total_produtos"); };
    JsonColumn status =
        col::computed(QStringLiteral("Status no PDV"), QStringLiteral("pdvfood"), [](const QJsonObject &g) {
            return visibleInPdv(g) ? QStringLiteral("✓ Visível no PDV") : QStringLiteral("✕ Oculto no PDV");
        });
    status.kind = ColumnKind::Badge;
    status.alignment = Qt::AlignCenter;
    status.tone = [](const QJsonObject &g) { return visibleInPdv(g) ? Tone::Success : Tone::Muted; };
    JsonColumn actions = col::actions();
    actions.header.clear();
    spec.columns = {dot, col::name(QStringLiteral("Grupo / Categoria"), QStringLiteral("nome")), products, status,
                    actions};
    // Hidden groups are dimmed.
    spec.dimmed = [](const QJsonObject &g) { return !visibleInPdv(g); };

    // Both actions share these two lambdas. On any row only one action is visible, chosen by
    // pdvfood, and it shows busy while that code's request is out.
    const auto busy = [this](const QJsonObject &g) { return m_switching.contains(codeOf(g)); };
    const auto run = [this](const QJsonObject &g) { toggle(codeOf(g)); };
    RowAction hide(QStringLiteral("hide"), QStringLiteral("eye-off"), QStringLiteral("Ocultar no PDV"), Tone::Danger);
    hide.text = QStringLiteral("Ocultar");
    hide.visible = [](const QJsonObject &g) { return visibleInPdv(g); };
    hide.busy = busy;
    hide.run = run;
    RowAction show(QStringLiteral("show"), QStringLiteral("eye"), QStringLiteral("Mostrar no PDV"), Tone::Success);
    show.text = QStringLiteral("Ativar");
    show.visible = [](const QJsonObject &g) { return !visibleInPdv(g); };
    show.busy = busy;
    show.run = run;
    spec.rowActions = {hide, show};

    m_list = new PagedList(catalogue, std::move(spec), this);
    // The list's refresh button goes back to the server through reload, which replaces every held
    // group.
    connect(m_list, &PagedList::refreshRequested, this, &PdvGroupsView::reload);
    // The same text goes to the toast, when a host exists, and to the list's failure state.
    connect(m_load, &LoadSlot::failed, this, [this](const QString &error) {
        const QString text = loadErrorText(error);
        if (m_toasts)
            m_toasts->error(text);
        m_list->feedFailure(text);
    });
    layout->addWidget(m_list, 1);

    auto *closing = new Callout(this);
    closing->setObjectName(QStringLiteral("pdvGroupsClosingNote"));
    closing->setTone(Tone::Info);
    closing->setTitle(QStringLiteral("Como o PDV obedece este status"));
    closing->setText({});
    auto *note = new QLabel(closing);
    note->setObjectName(QStringLiteral("pdvGroupsClosingText"));
    note->setTextFormat(Qt::RichText); // fixed text of our own, no outside input
    note->setWordWrap(true);
    note->setText(QStringLiteral("O comando <code>pdv.listarGrupos</code> filtra automaticamente por "
                                 "<code>pdvfood = TRUE</code>. Grupos desativados aqui <b>não aparecem mais</b> na "
                                 "sidebar do PDV na próxima vez que ele carregar os dados (ao abrir ou atualizar o "
                                 "PDV). Produtos dos grupos desativados continuam no cadastro — apenas ficam "
                                 "invisíveis na grade do PDV."));
    closing->layout()->addWidget(note);
    layout->addWidget(closing);
}

void PdvGroupsView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Loads on the first show rather than at construction, and only once; any later load comes
    // from the refresh button.
    if (!m_shownOnce) {
        m_shownOnce = true;
        reload();
    }
}

void PdvGroupsView::reload()
{
    // The answer replaces m_groups entirely, and refresh then repaints the cards and the rows.
    m_list->feedLoading();
    m_load->load([this] { return m_catalogue.pdvListarGruposAdmin(); },
                 [this](const ServerAnswer &answer) {
                     m_groups = answer.list(QStringLiteral("grupos"));
                     refresh();
                 });
}

void PdvGroupsView::refresh()
{
    int visible = 0;
    // The counts always cover all the held groups, whatever the filter shows.
    for (const QJsonValue &g : std::as_const(m_groups))
        visible += visibleInPdv(g.toObject()) ? 1 : 0;
    m_total->setValue(QString::number(m_groups.size()));
    m_visible->setValue(QString::number(visible));
    m_hidden->setValue(QString::number(m_groups.size() - visible));

    // The filter is matched untrimmed and case-insensitively against nome, so a text of only
    // spaces still filters.
    const QString filter = m_filter->text();
    QJsonArray shown;
    for (const QJsonValue &g : std::as_const(m_groups)) {
        if (filter.isEmpty() || json::text(g.toObject(), "nome").contains(filter, Qt::CaseInsensitive))
            shown.append(g);
    }
    // When a filter is set, the empty text names it, so an unmatched filter is not read as there
    // being no groups.
    m_list->setEmptyText(filter.isEmpty() ? QStringLiteral("Nenhum grupo cadastrado.")
                                          : QStringLiteral("Nenhum grupo encontrado para \"%1\"").arg(filter));
    m_list->feed(shown);
}

void PdvGroupsView::toggle(int cod)
{
    // A second click on a group whose request is still out is ignored.
    if (m_switching.contains(cod))
        return;
    QJsonObject group;
    // The group is found by its code; if several groups share the code, the last one wins, and an
    // unknown code returns without sending anything.
    for (const QJsonValue &g : std::as_const(m_groups)) {
        if (codeOf(g.toObject()) == cod)
            group = g.toObject();
    }
    if (group.isEmpty())
        return;
    // The wanted value is fixed here from the flag held now and carried into the callback.
    const bool wanted = !visibleInPdv(group);
    const QString name = json::text(group, "nome");
    m_switching.insert(cod);
    // The row actions are repainted at once so the busy state shows before the answer arrives.
    m_list->refreshRowActions();
    whenReady(this, m_catalogue.pdvAtivarGrupo(cod, wanted),
              [this, cod, wanted, name](const Result<QJsonValue> &result) {
                  // The code is released first, whether the call succeeded or not, so the row can
                  // be toggled again.
                  m_switching.remove(cod);
                  const ServerAnswer answer = ServerAnswer::from(result, QStringLiteral("Erro ao atualizar grupo"));
                  if (!answer.ok()) {
                      if (m_toasts)
                          m_toasts->error(answer.errorText().isEmpty() ? QStringLiteral("Erro ao atualizar grupo")
                                                                       : answer.errorText());
                      // On failure m_groups is left as it was, and the actions are repainted to
                      // clear the busy state.
                      m_list->refreshRowActions();
                      return;
                  }
                  setFlag(cod, wanted); // the value sent, never toggled again
                  if (m_toasts)
                      m_toasts->success(
                          u'"' + name + u'"'
                          + (wanted ? QStringLiteral(" ativado no PDV") : QStringLiteral(" desativado no PDV")));
              });
}

void PdvGroupsView::setFlag(int cod, bool visible)
{
    // Every entry with this code is updated; refresh then recounts the cards and refeeds the list.
    for (qsizetype i = 0; i < m_groups.size(); ++i) {
        QJsonObject g = m_groups.at(i).toObject();
        if (codeOf(g) != cod)
            continue;
        g.insert(QStringLiteral("pdvfood"), visible);
        m_groups.replace(i, g);
    }
    refresh();
}

} // namespace orvala::sales

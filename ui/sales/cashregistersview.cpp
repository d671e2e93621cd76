/*
 * Builds the cash-register screen: a tab bar over a stack of three pages (register cards, a
 * session history list and a records list), plus a shared refresh button and error label.
 * reloadRegisters fetches the registers and their open sessions together, feeds the registers into
 * the records list and counts the two answers down in m_registerWaits. Tickets from two
 * LoadSequence members drop answers that a later reload has overtaken. The history list's loads
 * also replace m_sessions. Each state change ends in refresh, which sets the button and error
 * label and rebuilds the cards from m_registers.
 */
#include "ui/sales/cashregistersview.h"

#include "ui/sales/cashregisterdialog.h"
#include "ui/services/commandcatalogue.h"
#include "ui/services/whenready.h"
#include "ui/shell/theme/icons.h"
#include "ui/shell/widgets/badge.h"
#include "ui/shell/widgets/datefield.h"
#include "ui/shell/widgets/formatters.h"
#include "ui/shell/widgets/jsontablemodel.h"
#include "ui/shell/widgets/jsontext.h"
#include "ui/shell/widgets/listcolumns.h"
#include "ui/shell/widgets/pagedlist.h"
#include "ui/shell/widgets/serveranswer.h"
#include "ui/shell/widgets/toasthost.h"
#include "ui/shell/widgets/viewactions.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>

namespace orvala::sales {

namespace {

using json::text;

// Turns a stored time field into display text with CashRegisterDialog::timeOf, then passes it
// through json::orDash, so an empty result gets that function's fallback text instead of a blank
// cell.
QString timeOrNone(const QJsonObject &row, const char *name)
{
    const QString time = CashRegisterDialog::timeOf(text(row, name));
    return json::orDash(time);
}

} // namespace

// catalogue is held by reference and used by every later request and page, so it must outlive the
// view; toasts is kept in a QPointer.
CashRegistersView::CashRegistersView(CommandCatalogue &catalogue, ToastHost *toasts, QWidget *parent)
    : QWidget(parent), m_catalogue(catalogue), m_toasts(toasts)
{
    setObjectName(QStringLiteral("cashRegistersView"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);

    auto *header = new QHBoxLayout;
    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("cashTabs"));
    m_tabs->setDrawBase(false);
    m_tabs->setExpanding(false);
    // Tabs are added in the order of the Tab enum (Caixas 0, Historico 1, Cadastro 2), and the
    // pages below are stacked in the same order, because showTab uses one index for both.
    m_tabs->addTab(QStringLiteral("Caixas"));
    m_tabs->addTab(QStringLiteral("Histórico"));
    m_tabs->addTab(QStringLiteral("Cadastro"));
    header->addWidget(m_tabs);
    header->addStretch();
    m_refresh = new QPushButton(QStringLiteral("Atualizar"), this);
    m_refresh->setObjectName(QStringLiteral("cashRefresh"));
    viewactions::mark(m_refresh, ViewActionKind::Refresh);
    m_refresh->setIcon(icons::icon(QStringLiteral("refresh"), QApplication::palette().color(QPalette::ButtonText)));
    header->addWidget(m_refresh);
    layout->addLayout(header);

    // Stays hidden until refresh finds a non-empty m_error.
    m_errorLabel = plainLabel({}, this, QStringLiteral("cashError"));
    m_errorLabel->setProperty("role", QStringLiteral("error"));
    m_errorLabel->setWordWrap(true);
    m_errorLabel->hide();
    layout->addWidget(m_errorLabel);

    m_pages = new QStackedWidget(this);
    m_pages->addWidget(buildCardsPage());
    m_pages->addWidget(buildHistoryPage());
    m_pages->addWidget(buildRecordsPage());
    layout->addWidget(m_pages, 1);

    connect(m_tabs, &QTabBar::currentChanged, this, &CashRegistersView::showTab);
    // Refresh always reloads the registers and open sessions. The history list is reloaded too
    // only while its tab is current, so a hidden history keeps its last results.
    connect(m_refresh, &QPushButton::clicked, this, [this] {
        reloadRegisters();
        if (m_tabs->currentIndex() == Historico)
            reloadHistory();
    });
    // Runs last because reloadRegisters feeds m_records and refresh reads m_history, and both are
    // created by the page builders above.
    reloadRegisters();
}

QWidget *CashRegistersView::buildCardsPage()
{
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("cashCardsPage"));
    // A resizable widget lets the host follow the scroll area's width, and the top-aligned grid
    // keeps a few cards from spreading down the page.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_cardsHost = new QWidget(scroll);
    m_cards = new QGridLayout(m_cardsHost);
    m_cards->setAlignment(Qt::AlignTop);
    scroll->setWidget(m_cardsHost);
    return scroll;
}

QWidget *CashRegistersView::buildHistoryPage()
{
    static const CodeTable sessionStatus({{QStringLiteral("A"), QStringLiteral("Aberto"), Tone::Success}});
    ListSpec spec;
    spec.title = QStringLiteral("Histórico de Sessões");
    spec.emptyText = QStringLiteral("Nenhuma sessão encontrada");
    // Uses the same command that reloadRegisters uses for open sessions, here with the status
    // combo and date range as filters.
    spec.fetch = [](CommandCatalogue &c, const QJsonObject &p) { return c.caixaCtrlListar(p); };
    spec.rowsField = QStringLiteral("sessoes");
    spec.paging = ListSpec::Paging::Unpaged;
    spec.search = ListSpec::Search::None;
    // The entry with an empty code applies no status filter.
    spec.combos = {{QStringLiteral("status"),
                    {{QString(), QStringLiteral("Todos os status")},
                     {QStringLiteral("A"), QStringLiteral("Abertos")},
                     {QStringLiteral("F"), QStringLiteral("Fechados")}}}};
    spec.dateRange = true;
    spec.startField = QStringLiteral("dataini");
    spec.endField = QStringLiteral("datafim");
    // The server reads all three filters, empty ones as empty texts.
    spec.requestFields = [](QJsonObject &params, const PagedList &) {
        for (const char *key : {"status", "dataini", "datafim"})
            params.insert(QLatin1StringView(key), params.value(QLatin1StringView(key)).toString());
    };
    spec.refreshText = QStringLiteral("Buscar");
    spec.refreshBusyText = QStringLiteral("Buscando…");
    spec.summary = [](int total) { return QStringLiteral("%1 sessão(ões)").arg(total); };
    spec.placeholderRows = 4;
    spec.exportName = QStringLiteral("sessoes-de-caixa");
    JsonColumn status = col::status(QStringLiteral("Status"), QStringLiteral("status"), sessionStatus);
    // Only code A reads as open. Any other code, including an empty one, shows Fechado with a
    // muted tone.
    status.format = [](const QJsonObject &r) {
        return text(r, "status") == u"A" ? QStringLiteral("Aberto") : QStringLiteral("Fechado");
    };
    status.tone = [](const QJsonObject &r) { return text(r, "status") == u"A" ? Tone::Success : Tone::Muted; };
    spec.columns = {col::name(QStringLiteral("Caixa"), QStringLiteral("nomecx")),
                    status,
                    col::dateTime(QStringLiteral("Abertura"), QStringLiteral("dtabrt")),
                    col::dateTime(QStringLiteral("Fechamento"), QStringLiteral("dtafch")),
                    col::name(QStringLiteral("Responsável"), QStringLiteral("nomerspbrt")),
                    col::money(QStringLiteral("Vlr. Abertura"), QStringLiteral("vlrabrt")),
                    col::money(QStringLiteral("Total Movim."), QStringLiteral("vlrtot"))};
    m_history = new PagedList(m_catalogue, std::move(spec), this);
    m_history->setObjectName(QStringLiteral("historyList"));
    // The cards look for open sessions in what the history loaded last.
    connect(m_history, &PagedList::pageLoaded, this, [this] {
        // A failed load leaves m_sessions as they were. refresh runs either way, so the refresh
        // button is re-enabled once the history stops loading.
        if (m_history->errorText().isEmpty())
            setSessions(m_history->lastData().value(u"sessoes").toArray());
        refresh();
    });
    return m_history;
}

QWidget *CashRegistersView::buildRecordsPage()
{
    // No fetch is set: this list shows only what reloadRegisters feeds it, and its own refresh
    // request is routed back to reloadRegisters below.
    ListSpec spec;
    spec.title = QStringLiteral("Caixas Cadastrados");
    spec.emptyText = QStringLiteral("Nenhum caixa cadastrado");
    spec.rowsField = QStringLiteral("items");
    spec.paging = ListSpec::Paging::Unpaged;
    spec.search = ListSpec::Search::None;
    spec.placeholderRows = 3;
    spec.exportName = QStringLiteral("caixas");
    spec.summary = [](int) { return QString(); };
    spec.actionText = QStringLiteral("Novo Caixa");
    // An empty object asks editRegister for a new register.
    spec.action = [this] { editRegister({}); };
    JsonColumn status = col::computed(QStringLiteral("Status"), QStringLiteral("staabtrfch"), [](const QJsonObject &r) {
        // staabtrfch is read as a boolean, so a missing or non-boolean value shows Desabilitado
        // with a neutral tone.
        return r.value(u"staabtrfch").toBool() ? QStringLiteral("Habilitado") : QStringLiteral("Desabilitado");
    });
    status.tone = [](const QJsonObject &r) { return r.value(u"staabtrfch").toBool() ? Tone::Success : Tone::Neutral; };
    JsonColumn opening = col::computed(QStringLiteral("Abertura"), QStringLiteral("hrsabtr"),
                                       [](const QJsonObject &r) { return timeOrNone(r, "hrsabtr"); });
    JsonColumn closing = col::computed(QStringLiteral("Fechamento"), QStringLiteral("hrsfecha"),
                                       [](const QJsonObject &r) { return timeOrNone(r, "hrsfecha"); });
    spec.columns = {col::code(QStringLiteral("Cód."), QStringLiteral("cod")),
                    col::name(QStringLiteral("Nome"), QStringLiteral("nome")),
                    opening,
                    closing,
                    status,
                    col::actions()};
    RowAction edit{QStringLiteral("edit"), QStringLiteral("edit"), QStringLiteral("Editar")};
    edit.opens = true;
    // Each run callback receives the clicked row's object and hands it to this view's edit or
    // delete flow.
    edit.run = [this](const QJsonObject &r) { editRegister(r); };
    RowAction remove{QStringLiteral("delete"), QStringLiteral("trash"), QStringLiteral("Excluir"), Tone::Danger};
    remove.deletes = true;
    remove.run = [this](const QJsonObject &r) { deleteRegister(r); };
    spec.rowActions = {edit, remove};
    m_records = new PagedList(m_catalogue, std::move(spec), this);
    m_records->setObjectName(QStringLiteral("recordsList"));
    // Sends the records list's refresh to reloadRegisters, which also reloads the open sessions
    // and rebuilds the cards.
    connect(m_records, &PagedList::refreshRequested, this, &CashRegistersView::reloadRegisters);
    return m_records;
}

void CashRegistersView::showTab(int tab)
{
    // A call from code whose tab differs from the bar only moves the bar. The page switch happens
    // in the nested call, so both kinds of caller end in the branch below.
    if (m_tabs->currentIndex() != tab) {
        m_tabs->setCurrentIndex(tab); // comes back through currentChanged
        return;
    }
    if (tab == Historico)
        reloadHistory(); // before it shows, so that showing it does not load twice
    // Page index equals tab index because of the order the constructor used.
    m_pages->setCurrentIndex(tab);
}

void CashRegistersView::reloadRegisters()
{
    // Both tickets are taken before any request starts, so answers from any earlier reload fail
    // their isCurrent checks even while their requests are still running.
    const quint64 ticket = m_registerLoads.next();
    const quint64 sessionTicket = m_sessionLoads.next();
    m_error.clear();
    // One wait per request below. Placeholders show and the refresh button stays disabled until
    // both answers have called done.
    m_registerWaits = 2;
    m_records->feedLoading();
    refresh();
    auto done = [this] {
        --m_registerWaits;
        refresh();
    };
    whenReady(this, m_catalogue.caixaListar(QJsonObject{{QStringLiteral("limite"), 100}}),
              [this, ticket, done](const Result<QJsonValue> &result) {
                  // An answer from an overtaken reload returns without calling done. The newer
                  // reload has already reset m_registerWaits to 2, so the count stays right.
                  if (!m_registerLoads.isCurrent(ticket))
                      return;
                  const ServerAnswer answer = ServerAnswer::from(result, QStringLiteral("Erro ao carregar caixas"));
                  if (answer.ok()) {
                      // m_registersLoaded separates an empty list from one never loaded, so
                      // rebuildCards shows the empty state only after a successful load.
                      m_registers = answer.list(QStringLiteral("items"));
                      m_registersLoaded = true;
                      m_records->feed(m_registers);
                  } else {
                      m_error = answer.errorText();
                      m_records->feedFailure(m_error);
                  }
                  done();
              });
    // Only status A is requested, so this answer holds the open sessions.
    whenReady(this, m_catalogue.caixaCtrlListar(QJsonObject{{QStringLiteral("status"), QStringLiteral("A")}}),
              [this, ticket, sessionTicket, done](const Result<QJsonValue> &result) {
                  // This answer is checked against the register ticket too, so a later
                  // reloadRegisters drops it along with the registers' answer.
                  if (!m_registerLoads.isCurrent(ticket))
                      return;
                  const ServerAnswer answer = ServerAnswer::from(result);
                  // A failure here overwrites any error from the registers request, since both
                  // share m_error. Sessions are replaced only on an ok answer whose session ticket
                  // is still current. Once reloadHistory has moved that ticket on, the history's
                  // pageLoaded supplies the sessions instead.
                  if (answer.failed())
                      m_error = answer.errorText();
                  else if (answer.ok() && m_sessionLoads.isCurrent(sessionTicket))
                      setSessions(answer.list(QStringLiteral("sessoes")));
                  done();
              });
}

void CashRegistersView::reloadHistory()
{
    m_sessionLoads.next(); // an open-sessions fetch still running is stale now
    // When this load finishes, the history page's pageLoaded handler stores its sessions and calls
    // refresh.
    m_history->reload();
    // Called now so that the refresh button reflects the history load that has just started.
    refresh();
}

bool CashRegistersView::isLoadingHistory() const
{
    return m_history->isLoading();
}

void CashRegistersView::setSessions(const QJsonArray &sessions)
{
    // Replaces the sessions as a whole and does not rebuild the cards, so each caller follows it
    // with refresh.
    m_sessions = sessions;
}

void CashRegistersView::refresh()
{
    // The button stays disabled while either register request is pending, m_fetchingOpen is set,
    // or the history list is loading.
    const bool loadingRegisters = m_registerWaits > 0 || m_fetchingOpen;
    m_refresh->setEnabled(!loadingRegisters && !m_history->isLoading());
    m_errorLabel->setText(m_error);
    m_errorLabel->setVisible(!m_error.isEmpty());
    // Cards are rebuilt on every refresh, so each change of the wait count redraws the whole grid.
    rebuildCards();
}

void CashRegistersView::rebuildCards()
{
    // Empties the grid, including placeholders and the empty-state block. Hiding first takes each
    // old widget out of view at once, because its deletion is deferred.
    while (QLayoutItem *item = m_cards->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater(); // a card's own button may be what triggered this
        }
        delete item;
    }
    // Three cards per row. The Novo Caixa button and the empty-state block use the same count to
    // place and span.
    const int columns = 3;
    // While either request is pending, three placeholders of at least 120 pixels fill row 0 in
    // place of the cards.
    if (m_registerWaits > 0) {
        for (int i = 0; i < 3; ++i) {
            auto *placeholder = new QFrame(m_cardsHost);
            placeholder->setObjectName(QStringLiteral("cardPlaceholder"));
            placeholder->setProperty("role", QStringLiteral("card"));
            placeholder->setMinimumHeight(120);
            m_cards->addWidget(placeholder, 0, i);
        }
        return;
    }
    // Empty after a successful load: one block spans all three columns and offers to create the
    // first register.
    if (m_registersLoaded && m_registers.isEmpty()) {
        auto *empty = new QWidget(m_cardsHost);
        auto *layout = new QVBoxLayout(empty);
        QLabel *label = plainLabel(QStringLiteral("Nenhum caixa cadastrado."), empty, QStringLiteral("cardsEmpty"));
        label->setAlignment(Qt::AlignCenter);
        auto *first = new QPushButton(QStringLiteral("Cadastrar primeiro caixa"), empty);
        first->setObjectName(QStringLiteral("cardsFirst"));
        viewactions::mark(first, ViewActionKind::New);
        first->setProperty("variant", QStringLiteral("primary"));
        connect(first, &QPushButton::clicked, this, [this] { editRegister({}); });
        layout->addWidget(label);
        layout->addWidget(first, 0, Qt::AlignCenter);
        m_cards->addWidget(empty, 0, 0, 1, columns);
        return;
    }
    // Still empty but never loaded, as after a failed first load: the grid stays blank while the
    // error label shows m_error.
    if (m_registers.isEmpty())
        return;
    auto *add = new QPushButton(QStringLiteral("Novo Caixa"), m_cardsHost);
    add->setObjectName(QStringLiteral("cardsNew"));
    viewactions::mark(add, ViewActionKind::New);
    add->setProperty("variant", QStringLiteral("primary"));
    connect(add, &QPushButton::clicked, this, [this] { editRegister({}); });
    // Row 0 holds only Novo Caixa, in the rightmost column, and the cards start at row 1.
    m_cards->addWidget(add, 0, columns - 1, Qt::AlignRight);
    // Register i lands at row 1 + i / 3, column i % 3. With five registers, the fifth (i = 4) goes
    // to row 2, column 1.
    for (int i = 0; i < m_registers.size(); ++i)
        m_cards->addWidget(card(m_registers.at(i).toObject()), 1 + i / columns, i % columns);
    // Cards keep their own height; the free space stays below them.
    const int lastRow = 1 + (static_cast<int>(m_registers.size()) - 1) / columns;
    for (int row = 0; row <= lastRow; ++row)
        m_cards->setRowStretch(row, 0);
    m_cards->setRowStretch(lastRow + 1, 1);
}

} // namespace orvala::sales

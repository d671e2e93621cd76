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
#include "ui/shell/widgets/serveranswer.h"
#include "ui/shell/widgets/toasthost.h"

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

QString timeOrNone(const QJsonObject &row, const char *name)
{
    const QString time = CashRegisterDialog::timeOf(text(row, name));
    return json::orDash(time);
}

QPushButton *iconButton(const QString &icon, const QString &tip, const QString &name, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(name);
    button->setIcon(icons::icon(icon, QApplication::palette().color(QPalette::ButtonText)));
    button->setToolTip(tip);
    button->setProperty("variant", QStringLiteral("ghost"));
    return button;
}

QTableView *table(QAbstractItemModel *model, const QString &name, QWidget *parent)
{
    auto *view = new QTableView(parent);
    view->setObjectName(name);
    view->setModel(model);
    view->verticalHeader()->hide();
    view->horizontalHeader()->setStretchLastSection(true);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionMode(QAbstractItemView::NoSelection);
    return view;
}

QString money(const QJsonObject &row, const char *name)
{
    return fmt::money(fmt::number(row.value(QLatin1StringView(name))));
}

} // namespace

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
    m_tabs->addTab(QStringLiteral("Caixas"));
    m_tabs->addTab(QStringLiteral("Histórico"));
    m_tabs->addTab(QStringLiteral("Cadastro"));
    header->addWidget(m_tabs);
    header->addStretch();
    m_refresh = new QPushButton(QStringLiteral("Atualizar"), this);
    m_refresh->setObjectName(QStringLiteral("cashRefresh"));
    m_refresh->setIcon(icons::icon(QStringLiteral("refresh"), QApplication::palette().color(QPalette::ButtonText)));
    header->addWidget(m_refresh);
    layout->addLayout(header);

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
    connect(m_refresh, &QPushButton::clicked, this, [this] {
        reloadRegisters();
        if (m_tabs->currentIndex() == Historico)
            reloadHistory();
    });
    reloadRegisters();
}

QWidget *CashRegistersView::buildCardsPage()
{
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("cashCardsPage"));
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
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 8, 0, 0);
    auto *filters = new QHBoxLayout;
    m_historyStatus = new QComboBox(page);
    m_historyStatus->setObjectName(QStringLiteral("historyStatus"));
    m_historyStatus->addItem(QStringLiteral("Todos os status"), QString());
    m_historyStatus->addItem(QStringLiteral("Abertos"), QStringLiteral("A"));
    m_historyStatus->addItem(QStringLiteral("Fechados"), QStringLiteral("F"));
    m_historyStart = new DateField(page);
    m_historyStart->setObjectName(QStringLiteral("historyStart"));
    m_historyEnd = new DateField(page);
    m_historyEnd->setObjectName(QStringLiteral("historyEnd"));
    m_historySearch = new QPushButton(QStringLiteral("Buscar"), page);
    m_historySearch->setObjectName(QStringLiteral("historySearch"));
    filters->addWidget(m_historyStatus);
    filters->addWidget(m_historyStart);
    filters->addWidget(plainLabel(QStringLiteral("até"), page));
    filters->addWidget(m_historyEnd);
    filters->addWidget(m_historySearch);
    filters->addStretch();
    layout->addLayout(filters);
    auto filterChanged = [this] {
        if (!m_settingFilters && m_tabs->currentIndex() == Historico)
            reloadHistory();
    };
    connect(m_historyStatus, &QComboBox::currentIndexChanged, this, filterChanged);
    connect(m_historyStart, &DateField::isoChanged, this, filterChanged);
    connect(m_historyEnd, &DateField::isoChanged, this, filterChanged);
    connect(m_historySearch, &QPushButton::clicked, this, &CashRegistersView::reloadHistory);

    auto *heading = new QHBoxLayout;
    QLabel *title = plainLabel(QStringLiteral("Histórico de Sessões"), page);
    title->setProperty("textSize", QStringLiteral("subtitle"));
    m_historyCount = plainLabel({}, page, QStringLiteral("historyCount"));
    m_historyCount->setProperty("tone", QStringLiteral("muted"));
    heading->addWidget(title);
    heading->addWidget(m_historyCount);
    heading->addStretch();
    layout->addLayout(heading);

    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    auto orNone = [](const char *name) { return [name](const QJsonObject &r) { return json::textOrDash(r, name); }; };
    m_historyModel = new JsonTableModel(
        {
            {QStringLiteral("Caixa"), QStringLiteral("nomecx")},
            {QStringLiteral("Status"),
             QStringLiteral("status"),
             [](const QJsonObject &r) {
                 return text(r, "status") == u"A" ? QStringLiteral("Aberto") : QStringLiteral("Fechado");
             },
             false,
             {},
             [](const QJsonObject &r) {
                 return text(r, "status") == u"A" ? QStringLiteral("green") : QStringLiteral("gray");
             }},
            {QStringLiteral("Abertura"), QStringLiteral("dtabrt")},
            {QStringLiteral("Fechamento"), QStringLiteral("dtafch"), orNone("dtafch")},
            {QStringLiteral("Responsável"), QStringLiteral("nomerspbrt"), orNone("nomerspbrt")},
            {QStringLiteral("Vlr. Abertura"),
             QStringLiteral("vlrabrt"),
             [](const QJsonObject &r) { return money(r, "vlrabrt"); },
             false,
             {},
             {},
             right},
            {QStringLiteral("Total Movim."),
             QStringLiteral("vlrtot"),
             [](const QJsonObject &r) { return money(r, "vlrtot"); },
             false,
             {},
             {},
             right},
        },
        this);
    m_historyTable = table(m_historyModel, QStringLiteral("historyTable"), page);
    layout->addWidget(m_historyTable, 1);
    m_historyEmpty = plainLabel(QStringLiteral("Nenhuma sessão encontrada"), page, QStringLiteral("historyEmpty"));
    m_historyEmpty->setAlignment(Qt::AlignCenter);
    m_historyEmpty->setProperty("tone", QStringLiteral("muted"));
    layout->addWidget(m_historyEmpty);
    return page;
}

QWidget *CashRegistersView::buildRecordsPage()
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 8, 0, 0);
    auto *top = new QHBoxLayout;
    QLabel *title = plainLabel(QStringLiteral("Caixas Cadastrados"), page);
    title->setProperty("textSize", QStringLiteral("subtitle"));
    auto *add = new QPushButton(QStringLiteral("Novo Caixa"), page);
    add->setObjectName(QStringLiteral("recordsNew"));
    add->setProperty("variant", QStringLiteral("primary"));
    connect(add, &QPushButton::clicked, this, [this] { editRegister({}); });
    top->addWidget(title);
    top->addStretch();
    top->addWidget(add);
    layout->addLayout(top);
    m_recordsModel = new JsonTableModel(
        {
            {QStringLiteral("Cód."), QStringLiteral("cod")},
            {QStringLiteral("Nome"), QStringLiteral("nome")},
            {QStringLiteral("Abertura"), QStringLiteral("hrsabtr"),
             [](const QJsonObject &r) { return timeOrNone(r, "hrsabtr"); }},
            {QStringLiteral("Fechamento"), QStringLiteral("hrsfecha"),
             [](const QJsonObject &r) { return timeOrNone(r, "hrsfecha"); }},
            {QStringLiteral("Status"),
             QStringLiteral("staabtrfch"),
             [](const QJsonObject &r) {
                 return r.value(u"staabtrfch").toBool() ? QStringLiteral("Habilitado") : QStringLiteral("Desabilitado");
             },
             false,
             {},
             [](const QJsonObject &r) {
                 return r.value(u"staabtrfch").toBool() ? QStringLiteral("green") : QString();
             }},
            {QStringLiteral("Ações"), {}, [](const QJsonObject &) { return QString(); }},
        },
        this);
    m_recordsTable = table(m_recordsModel, QStringLiteral("recordsTable"), page);
    layout->addWidget(m_recordsTable, 1);
    m_recordsEmpty = plainLabel(QStringLiteral("Nenhum caixa cadastrado"), page, QStringLiteral("recordsEmpty"));
    m_recordsEmpty->setAlignment(Qt::AlignCenter);
    m_recordsEmpty->setProperty("tone", QStringLiteral("muted"));
    layout->addWidget(m_recordsEmpty);
    return page;
}

void CashRegistersView::showTab(int tab)
{
    if (m_tabs->currentIndex() != tab) {
        m_tabs->setCurrentIndex(tab); // comes back through currentChanged
        return;
    }
    m_pages->setCurrentIndex(tab);
    if (tab == Historico)
        reloadHistory();
}

void CashRegistersView::reloadRegisters()
{
    const quint64 ticket = m_registerLoads.next();
    const quint64 sessionTicket = m_sessionLoads.next();
    m_error.clear();
    m_registerWaits = 2;
    refresh();
    auto done = [this] {
        --m_registerWaits;
        refresh();
    };
    whenReady(this, m_catalogue.caixaListar(QJsonObject{{QStringLiteral("limite"), 100}}),
              [this, ticket, done](const Result<QJsonValue> &result) {
                  if (!m_registerLoads.isCurrent(ticket))
                      return;
                  const ServerAnswer answer = ServerAnswer::from(result, QStringLiteral("Erro ao carregar caixas"));
                  if (answer.ok()) {
                      m_registers = answer.list(QStringLiteral("items"));
                      m_registersLoaded = true;
                  } else {
                      m_error = answer.errorText();
                  }
                  done();
              });
    whenReady(this, m_catalogue.caixaCtrlListar(QJsonObject{{QStringLiteral("status"), QStringLiteral("A")}}),
              [this, ticket, sessionTicket, done](const Result<QJsonValue> &result) {
                  if (!m_registerLoads.isCurrent(ticket))
                      return;
                  const ServerAnswer answer = ServerAnswer::from(result);
                  if (answer.failed())
                      m_error = answer.errorText();
                  else if (answer.ok() && m_sessionLoads.isCurrent(sessionTicket))
                      setSessions(answer.list(QStringLiteral("sessoes")));
                  done();
              });
}

void CashRegistersView::reloadHistory()
{
    const quint64 ticket = m_historyLoads.next();
    const quint64 sessionTicket = m_sessionLoads.next();
    m_historyLoading = true;
    refresh();
    const QJsonObject params{{QStringLiteral("status"), m_historyStatus->currentData().toString()},
                             {QStringLiteral("dataini"), m_historyStart->iso()},
                             {QStringLiteral("datafim"), m_historyEnd->iso()}};
    whenReady(this, m_catalogue.caixaCtrlListar(params),
              [this, ticket, sessionTicket](const Result<QJsonValue> &result) {
                  if (!m_historyLoads.isCurrent(ticket))
                      return;
                  m_historyLoading = false;
                  const ServerAnswer answer = ServerAnswer::from(result);
                  if (answer.ok() && m_sessionLoads.isCurrent(sessionTicket)) {
                      setSessions(answer.list(QStringLiteral("sessoes")));
                      m_historyLoaded = true;
                  }
                  refresh();
              });
}

void CashRegistersView::setSessions(const QJsonArray &sessions)
{
    m_sessions = sessions;
    m_historyModel->setRows(sessions);
}

void CashRegistersView::refresh()
{
    const bool loadingRegisters = m_registerWaits > 0 || m_fetchingOpen;
    m_refresh->setEnabled(!loadingRegisters && !m_historyLoading);
    m_errorLabel->setText(m_error);
    m_errorLabel->setVisible(!m_error.isEmpty());

    m_historySearch->setText(m_historyLoading ? QStringLiteral("Buscando…") : QStringLiteral("Buscar"));
    m_historySearch->setEnabled(!m_historyLoading);
    m_historyModel->setPlaceholderRows(m_historyLoading ? 4 : 0);
    m_historyCount->setText(QStringLiteral("%1 sessão(ões)").arg(m_sessions.size()));
    const bool noSessions = !m_historyLoading && m_historyLoaded && m_sessions.isEmpty();
    m_historyEmpty->setVisible(noSessions);
    m_historyTable->setVisible(!noSessions);

    m_recordsModel->setRows(m_registers);
    m_recordsModel->setPlaceholderRows(m_registerWaits > 0 ? 3 : 0);
    const bool noRecords = m_registerWaits == 0 && m_registersLoaded && m_registers.isEmpty();
    m_recordsEmpty->setVisible(noRecords);
    m_recordsTable->setVisible(!noRecords);
    rebuildRecordActions();
    rebuildCards();
}

void CashRegistersView::rebuildRecordActions()
{
    if (m_recordsModel->placeholderRows() > 0)
        return;
    const int actions = static_cast<int>(m_recordsModel->columns().size()) - 1;
    for (int row = 0; row < m_recordsModel->rowCount(); ++row) {
        const QJsonObject reg = m_recordsModel->rowAt(row);
        auto *cell = new QWidget;
        auto *layout = new QHBoxLayout(cell);
        layout->setContentsMargins(0, 0, 0, 0);
        QPushButton *edit =
            iconButton(QStringLiteral("edit"), QStringLiteral("Editar"), QStringLiteral("recordEdit"), cell);
        QPushButton *remove =
            iconButton(QStringLiteral("trash"), QStringLiteral("Excluir"), QStringLiteral("recordDelete"), cell);
        connect(edit, &QPushButton::clicked, this, [this, reg] { editRegister(reg); });
        connect(remove, &QPushButton::clicked, this, [this, reg] { deleteRegister(reg); });
        layout->addWidget(edit);
        layout->addWidget(remove);
        layout->addStretch();
        m_recordsTable->setIndexWidget(m_recordsModel->index(row, actions), cell);
    }
}

void CashRegistersView::rebuildCards()
{
    while (QLayoutItem *item = m_cards->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater(); // a card's own button may be what triggered this
        }
        delete item;
    }
    const int columns = 3;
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
    if (m_registersLoaded && m_registers.isEmpty()) {
        auto *empty = new QWidget(m_cardsHost);
        auto *layout = new QVBoxLayout(empty);
        QLabel *label = plainLabel(QStringLiteral("Nenhum caixa cadastrado."), empty, QStringLiteral("cardsEmpty"));
        label->setAlignment(Qt::AlignCenter);
        auto *first = new QPushButton(QStringLiteral("Cadastrar primeiro caixa"), empty);
        first->setObjectName(QStringLiteral("cardsFirst"));
        first->setProperty("variant", QStringLiteral("primary"));
        connect(first, &QPushButton::clicked, this, [this] { editRegister({}); });
        layout->addWidget(label);
        layout->addWidget(first, 0, Qt::AlignCenter);
        m_cards->addWidget(empty, 0, 0, 1, columns);
        return;
    }
    if (m_registers.isEmpty())
        return;
    auto *add = new QPushButton(QStringLiteral("Novo Caixa"), m_cardsHost);
    add->setObjectName(QStringLiteral("cardsNew"));
    add->setProperty("variant", QStringLiteral("primary"));
    connect(add, &QPushButton::clicked, this, [this] { editRegister({}); });
    m_cards->addWidget(add, 0, columns - 1, Qt::AlignRight);
    for (int i = 0; i < m_registers.size(); ++i)
        m_cards->addWidget(card(m_registers.at(i).toObject()), 1 + i / columns, i % columns);
}

} // namespace orvala::sales

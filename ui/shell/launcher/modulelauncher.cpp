/*
 * Builds the launcher home page and keeps it filled with live figures. The constructor assembles a
 * header, a banner, a grid of module cards and two panels (alerts and financial summary), stores
 * pointers to the widgets it will update, then draws everything once. Each load is driven by
 * refresh(): it sends the catalogue commands tagged with a generation number, stores each answer
 * in m_answers, and when the pending count reaches zero turns them into Figures with
 * computeFigures. apply() passes those figures to the cards, and setLoading(false) redraws the
 * panels. While loading, the refresh icon turns on a timer and the panels show placeholder rows. A
 * theme change redraws the alerts, the summary and the colours.
 */
#include "ui/shell/launcher/modulelauncher.h"

#include "ui/shell/widgets/labels.h"

#include "ui/services/appstore.h"
#include "ui/services/commandcatalogue.h"
#include "ui/services/whenready.h"
#include "ui/shell/launcher/modulecard.h"
#include "ui/shell/theme/icons.h"
#include "ui/shell/theme/thememanager.h"
#include "ui/shell/widgets/elidedlabel.h"
#include "ui/shell/widgets/formatters.h"
#include "ui/shell/widgets/viewactions.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

namespace orvala {

using namespace launcher;

namespace {

// A style sheet is set only when it changes: setting one, even the same,
// polishes the widget and its children again.
void restyle(QWidget *widget, const QString &sheet)
{
    if (widget->styleSheet() != sheet)
        widget->setStyleSheet(sheet);
}

// The widest a company name takes in the header and the banner.
constexpr int kHeaderNameWidth = 320;

// Returns key from object as text, with numbers written out by QString::number so numeric fields
// still show. A value that is not an object, or a missing key, gives an empty string, which every
// caller treats as absent.
QString field(const QJsonValue &object, const char *key)
{
    const QJsonValue v = object.toObject().value(QLatin1StringView(key));
    return v.isDouble() ? QString::number(v.toDouble()) : v.toString();
}

// Makes a titled card frame and hands back, through rows, the inner layout that answer rows go
// into. The stretch after that layout keeps the rows pressed to the top of the card.
QFrame *panel(const char *objectName, const QString &title, QVBoxLayout *&rows, QWidget *parent)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(QLatin1StringView(objectName));
    frame->setProperty("role", QStringLiteral("card"));
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(16, 14, 16, 14);
    auto *heading = plainLabel(title, "panelTitle", frame);
    heading->setProperty("textSize", QStringLiteral("subtitle"));
    layout->addWidget(heading);
    rows = new QVBoxLayout;
    rows->setSpacing(8);
    layout->addLayout(rows);
    layout->addStretch(1);
    return frame;
}

// applyColours finds these rows by the object name "placeholderRow" to give them their background,
// so the name must stay as it is.
QFrame *placeholderRow(QWidget *parent)
{
    auto *row = new QFrame(parent);
    row->setObjectName(QStringLiteral("placeholderRow"));
    row->setFixedHeight(28);
    row->setAttribute(Qt::WA_StyledBackground);
    row->setProperty("role", QStringLiteral("placeholder"));
    return row;
}

// A panel's rows are kept from one load to the next, so that a refresh with
// the same figures changes texts and not widgets: the placeholders (first in
// the panel, shown while loading) are made once, and rows for the answer
// only when more are needed than the last load had.
void showPlaceholders(QVBoxLayout *layout, QList<QFrame *> &placeholders, qsizetype count, bool shown)
{
    // Each placeholder is inserted at the index equal to the current placeholder count, which
    // keeps every placeholder ahead of the answer rows that keepRows appends at the end. A second
    // call with the same count makes no new rows and only sets visibility.
    while (placeholders.size() < count) {
        QFrame *row = placeholderRow(layout->parentWidget());
        layout->insertWidget(int(placeholders.size()), row);
        placeholders.append(row);
    }
    for (QFrame *row : std::as_const(placeholders))
        row->setVisible(shown);
}

// Rows are cut from the end and added at the end, so the surviving rows keep their index and
// widget, and make is given the index of the new row. Example: with 5 rows and count 2, the last
// three are removed and deleted later; with 2 rows and count 4, make(2) and make(3) add two rows.
template <typename Make>
void keepRows(QVBoxLayout *layout, QList<QWidget *> &rows, qsizetype count, Make make)
{
    while (rows.size() > count) {
        QWidget *row = rows.takeLast();
        layout->removeWidget(row);
        row->deleteLater();
    }
    while (rows.size() < count) {
        QWidget *row = make(rows.size());
        layout->addWidget(row);
        rows.append(row);
    }
}

// showAlerts looks up the children by the names "alertIcon" and "alertMessage", so those names are
// part of how the row is used. The index only goes into the row's object name.
QWidget *alertRow(qsizetype index, QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("alert_%1").arg(index));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(plainLabel(QString(), "alertIcon", row));
    auto *message = plainLabel(QString(), "alertMessage", row);
    message->setWordWrap(true);
    layout->addWidget(message, 1);
    return row;
}

// The track's layout holds the bar at index 0 and a stretch at index 1. showSummary sets these two
// stretch factors to the percentage and its remainder, and it finds the labels, the track and the
// bar by their object names.
QWidget *summaryRow(qsizetype index, QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("summary_%1").arg(index));
    auto *layout = new QVBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto *texts = new QHBoxLayout;
    auto *label = plainLabel(QString(), "summaryLabel", row);
    label->setProperty("tone", QStringLiteral("secondary"));
    texts->addWidget(label, 1);
    texts->addWidget(plainLabel(QString(), "summaryValue", row));
    layout->addLayout(texts);

    auto *track = new QFrame(row);
    track->setObjectName(QStringLiteral("summaryTrack"));
    track->setFixedHeight(6);
    auto *trackLayout = new QHBoxLayout(track);
    trackLayout->setContentsMargins(0, 0, 0, 0);
    trackLayout->setSpacing(0);
    auto *bar = new QFrame(track);
    bar->setObjectName(QStringLiteral("summaryBar"));
    trackLayout->addWidget(bar);
    trackLayout->addStretch(1);
    layout->addWidget(track);
    return row;
}

} // namespace

// The build steps come first because updateSession, showAlerts, showSummary and applyColours all
// dereference the labels, layouts and timer that those steps create. m_spin is also created before
// the final applyColours call, which reads m_spin->isActive().
ModuleLauncher::ModuleLauncher(CommandCatalogue &catalogue, AppStore &store, theme::ThemeManager &themes,
                               QWidget *parent)
    : QWidget(parent), m_catalogue(catalogue), m_store(store), m_themes(themes)
{
    setObjectName(QStringLiteral("moduleLauncher"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(buildHeader());

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("launcherContent"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(24, 20, 24, 24);
    layout->setSpacing(16);
    layout->addWidget(buildBanner());
    auto *heading = plainLabel(QStringLiteral("Módulos do sistema"), "modulesHeading", content);
    heading->setProperty("textSize", QStringLiteral("subtitle"));
    layout->addWidget(heading);

    auto *grid = new QGridLayout;
    grid->setSpacing(14);
    // Cards start from the current user and company, one per column in row 0. A card's index in
    // m_cards matches its index in Figures::cards, which is how apply pairs them.
    const QList<ModuleCardData> cards = initialCards(m_store.usuario(), m_store.empresa());
    for (int i = 0; i < cards.size(); ++i) {
        auto *card = new ModuleCard(cards[i], m_themes, content);
        connect(card, &ModuleCard::activated, this, &ModuleLauncher::moduleRequested);
        grid->addWidget(card, 0, i);
        m_cards.append(card);
    }
    layout->addLayout(grid);
    layout->addWidget(buildPanels());
    layout->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);

    // The figures are seeded with the initial cards and no alerts, so the first showAlerts call,
    // made while not loading, builds no alert rows.
    m_figures.cards = cards;
    m_figures.alerts.clear();

    m_spin = new QTimer(this);
    m_spin->setInterval(kSpinIntervalMs);
    // Each tick turns the arrows 30 degrees, wrapping at 360. At kSpinIntervalMs of 80 a full turn
    // takes 12 ticks, or 960 ms.
    connect(m_spin, &QTimer::timeout, this, [this] {
        m_spinAngle = (m_spinAngle + 30) % 360;
        showRefreshIcon();
    });

    connect(&m_store, &AppStore::sessionChanged, this, &ModuleLauncher::updateSession);
    // Alert and summary colours are built into style sheets and pixmaps from the theme that was
    // current when they were drawn, so these panels must be drawn again when the theme changes.
    connect(&m_themes, &theme::ThemeManager::themeChanged, this, [this](const theme::Theme &theme) {
        showAlerts();
        showSummary();
        applyColours(theme);
    });
    // At this point m_loading is false, so the placeholders are made but stay hidden, and no load
    // starts until the first show or a refresh.
    updateSession();
    showAlerts();
    showSummary();
    applyColours(m_themes.current());
}

QWidget *ModuleLauncher::buildHeader()
{
    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("launcherHeader"));
    header->setProperty("role", QStringLiteral("header"));
    header->setAttribute(Qt::WA_StyledBackground);
    auto *layout = new QHBoxLayout(header);
    layout->setContentsMargins(20, 10, 20, 10);

    auto *brand = new QVBoxLayout;
    brand->setSpacing(0);
    auto *mark = plainLabel(QStringLiteral("Orvala ERP"), "appMark", header);
    mark->setProperty("textSize", QStringLiteral("subtitle"));
    brand->addWidget(mark);
    // Long names end in "…" (whole in the tool tip) and leave the header's
    // buttons their room.
    m_company = new ElidedLabel(QString(), header);
    m_company->setObjectName(QStringLiteral("headerCompany"));
    m_company->setMaximumWidth(kHeaderNameWidth);
    m_company->setProperty("tone", QStringLiteral("muted"));
    m_company->setProperty("textSize", QStringLiteral("small"));
    brand->addWidget(m_company);
    layout->addLayout(brand);
    layout->addStretch(1);

    auto *middle = new QVBoxLayout;
    middle->setSpacing(0);
    m_greeting = plainLabel(QString(), "greetingLabel", header);
    m_greeting->setAlignment(Qt::AlignCenter);
    m_greeting->setProperty("textSize", QStringLiteral("subtitle"));
    middle->addWidget(m_greeting);
    m_date = plainLabel(QString(), "dateLabel", header);
    m_date->setAlignment(Qt::AlignCenter);
    m_date->setProperty("tone", QStringLiteral("muted"));
    m_date->setProperty("textSize", QStringLiteral("small"));
    middle->addWidget(m_date);
    layout->addLayout(middle);
    layout->addStretch(1);

    m_refresh = new QPushButton(header);
    m_refresh->setObjectName(QStringLiteral("refreshButton"));
    viewactions::mark(m_refresh, ViewActionKind::Refresh);
    m_refresh->setProperty("variant", QStringLiteral("ghost"));
    m_refresh->setToolTip(QStringLiteral("Atualizar dados"));
    connect(m_refresh, &QPushButton::clicked, this, &ModuleLauncher::refresh);
    layout->addWidget(m_refresh);

    m_bell = new QPushButton(header);
    m_bell->setObjectName(QStringLiteral("notificationsButton"));
    m_bell->setProperty("variant", QStringLiteral("ghost"));
    m_bell->setFixedSize(34, 30);
    // The dot is a child of the 34×30 bell button, placed at a fixed spot near its top-right
    // corner. It stays hidden until applyColours finds figures that ask for it outside of loading.
    m_bellDot = plainLabel(QStringLiteral("●"), "bellDot", m_bell);
    m_bellDot->setGeometry(20, 2, 10, 10);
    m_bellDot->hide();
    layout->addWidget(m_bell);

    m_diagnostics = new QPushButton(QStringLiteral("Diagnóstico"), header);
    m_diagnostics->setObjectName(QStringLiteral("diagnosticsButton"));
    connect(m_diagnostics, &QPushButton::clicked, this, &ModuleLauncher::logsRequested);
    layout->addWidget(m_diagnostics);

    m_userInitial = plainLabel(QString(), "userInitial", header);
    m_userInitial->setFixedSize(30, 30);
    m_userInitial->setAlignment(Qt::AlignCenter);
    m_userInitial->setProperty("role", QStringLiteral("card"));
    layout->addWidget(m_userInitial);
    m_userLogin = new ElidedLabel(QString(), header);
    m_userLogin->setObjectName(QStringLiteral("userLogin"));
    // The login may take half the width allowed for the company name: 320 / 2 = 160 pixels.
    m_userLogin->setMaximumWidth(kHeaderNameWidth / 2);
    m_userLogin->setProperty("tone", QStringLiteral("secondary"));
    layout->addWidget(m_userLogin);

    m_logout = new QPushButton(header);
    m_logout->setObjectName(QStringLiteral("logoutButton"));
    m_logout->setProperty("variant", QStringLiteral("ghost"));
    m_logout->setToolTip(QStringLiteral("Sair"));
    connect(m_logout, &QPushButton::clicked, this, &ModuleLauncher::logoutRequested);
    layout->addWidget(m_logout);
    return header;
}

QWidget *ModuleLauncher::buildBanner()
{
    auto *banner = new QFrame(this);
    banner->setObjectName(QStringLiteral("launcherBanner"));
    banner->setProperty("role", QStringLiteral("card"));
    auto *layout = new QHBoxLayout(banner);
    layout->setContentsMargins(20, 16, 20, 16);
    auto *texts = new QVBoxLayout;
    auto *title = plainLabel(QStringLiteral("Central de Módulos"), "bannerTitle", banner);
    title->setProperty("textSize", QStringLiteral("title"));
    texts->addWidget(title);
    m_sync = plainLabel(QString(), "syncLabel", banner);
    m_sync->setProperty("tone", QStringLiteral("secondary"));
    texts->addWidget(m_sync);
    layout->addLayout(texts, 1);
    auto *status = new QVBoxLayout;
    auto *server = new QHBoxLayout;
    m_serverDot = plainLabel(QStringLiteral("●"), "serverDot", banner);
    server->addWidget(m_serverDot);
    server->addWidget(plainLabel(QStringLiteral("Servidor conectado"), "serverStatus", banner));
    status->addLayout(server);
    m_bannerCompany = new ElidedLabel(QString(), banner);
    m_bannerCompany->setObjectName(QStringLiteral("bannerCompany"));
    m_bannerCompany->setMaximumWidth(kHeaderNameWidth);
    m_bannerCompany->setProperty("tone", QStringLiteral("muted"));
    m_bannerCompany->setProperty("textSize", QStringLiteral("small"));
    status->addWidget(m_bannerCompany);
    layout->addLayout(status);
    return banner;
}

// panel() sets m_alerts and m_summary through its reference parameter, so this function must run
// before showAlerts or showSummary.
QWidget *ModuleLauncher::buildPanels()
{
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    layout->addWidget(panel("alertsPanel", QStringLiteral("Alertas do sistema"), m_alerts, row), 1);
    layout->addWidget(panel("summaryPanel", QStringLiteral("Resumo financeiro"), m_summary, row), 1);
    return row;
}

void ModuleLauncher::setDiagnosticsVisible(bool visible)
{
    m_diagnostics->setVisible(visible);
}

void ModuleLauncher::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only the first show starts a load. Because refresh sets m_shownOnce, a refresh made before
    // the first show also stops a second automatic load.
    if (!m_shownOnce)
        refresh();
}

// The header prefers "fantazia", then "nome", then a dash. The banner uses "nome" or a generic
// label. The initial is the user name's first letter in upper case, or "U" when there is no name.
// The login label falls back to the user name. Each refresh calls this function again, so the
// greeting and the date follow the clock.
void ModuleLauncher::updateSession()
{
    const QJsonValue usuario = m_store.usuario();
    const QJsonValue empresa = m_store.empresa();
    const QString fantasia = field(empresa, "fantazia");
    const QString nome = field(empresa, "nome");
    m_company->setFullText(!fantasia.isEmpty() ? fantasia : !nome.isEmpty() ? nome : QStringLiteral("—"));
    m_bannerCompany->setFullText(nome.isEmpty() ? QStringLiteral("Empresa ativa") : nome);
    const QString userName = field(usuario, "nome");
    const QString login = field(usuario, "login");
    m_userInitial->setText(userName.isEmpty() ? QStringLiteral("U") : userName.left(1).toUpper());
    m_userLogin->setFullText(login.isEmpty() ? userName : login);
    m_greeting->setText(greeting(QTime::currentTime().hour(), userName));
    m_date->setText(longDate(fmt::today()));
}

void ModuleLauncher::refresh()
{
    m_shownOnce = true;
    // Raising the generation makes every answer still on its way from an earlier load stale. The
    // answers and the pending count are reset before any command is sent, so the countdown covers
    // every command of this load.
    const quint64 generation = ++m_generation;
    m_answers = Answers{};
    m_pending = CommandCount;
    updateSession();
    setLoading(true);

    const QDate today = fmt::today();
    const QString hoje = fmt::todayIso();
    const QJsonObject month{{QStringLiteral("ano"), today.year()}, {QStringLiteral("mes"), today.month()}};
    const QJsonObject day{{QStringLiteral("dataini"), hoje}, {QStringLiteral("datafim"), hoje}};

    // The callback keeps the generation it was made in. Example: after two quick refreshes, the
    // first load's answers carry 1 while m_generation is 2, so they return before touching
    // m_answers or m_pending and cannot end the second load early.
    const auto take = [this, generation](Command command, CommandCatalogue::Reply reply) {
        whenReady(this, reply, [this, generation, command](const Result<QJsonValue> &answer) {
            if (generation != m_generation)
                return; // an earlier load's late answer
            m_answers[command] = answerData(answer);
            // Only the last answer computes the figures. apply comes before setLoading(false) so
            // that the panels drawn by setLoading already see the new figures.
            if (--m_pending == 0) {
                apply(computeFigures(m_answers, fmt::today().year(), m_store.usuario(), m_store.empresa()));
                setLoading(false);
            }
        });
    };
    // The month commands share the year-and-month object. VendasHoje and ComprasHoje reuse the
    // same KPI commands with a range that starts and ends today.
    take(VendasMes, m_catalogue.dashboardKpis(month));
    take(VendasMensais, m_catalogue.dashboardVendasMensais(today.year()));
    take(PedidosAbertos, m_catalogue.dashboardPedidosAbertos(month, 1));
    take(ComprasMes, m_catalogue.comprasDashboardKpis(month));
    take(ComprasMensal, m_catalogue.comprasDashboardMensal());
    take(EstoqueKpis, m_catalogue.estoqueDashboardKpis());
    take(EstoqueMovimentacao, m_catalogue.estoqueDashboardMovimentacao());
    take(SaldoAtual, m_catalogue.financeiroSaldoAtual());
    take(VendasHoje, m_catalogue.dashboardKpis(day));
    take(ComprasHoje, m_catalogue.comprasDashboardKpis(day));
}

// The loading state is shared by the header, the cards, the panels and the bell dot. The card with
// id "setup" never shows placeholders. Stopping the spinner resets the angle to 0 and redraws the
// icon at rest. applyColours then styles any placeholders that were just created and sets the bell
// dot.
void ModuleLauncher::setLoading(bool loading)
{
    m_loading = loading;
    m_refresh->setEnabled(!loading);
    m_sync->setText(loading ? QStringLiteral("Sincronizando dados…")
                            : QStringLiteral("Todos os dados sincronizados com o servidor."));
    for (ModuleCard *card : std::as_const(m_cards))
        card->setLoading(loading && card->data().id != u"setup");
    if (loading) {
        m_spin->start();
    } else {
        m_spin->stop();
        m_spinAngle = 0;
        showRefreshIcon();
    }
    showAlerts();
    showSummary();
    applyColours(m_themes.current());
}

// Cards and figures are paired by index up to the shorter list, so any extra cards or figures are
// left as they were.
void ModuleLauncher::apply(const Figures &figures)
{
    m_figures = figures;
    for (int i = 0; i < m_cards.size() && i < figures.cards.size(); ++i)
        m_cards[i]->setData(figures.cards[i]);
}

// Three placeholders stand in for alerts while loading. Answer rows are hidden rather than
// deleted, so the next load can reuse them.
void ModuleLauncher::showAlerts()
{
    showPlaceholders(m_alerts, m_alertPlaceholders, 3, m_loading);
    if (m_loading) {
        for (QWidget *row : std::as_const(m_alertRows))
            row->hide();
        return;
    }
    QWidget *parent = m_alerts->parentWidget();
    // After keepRows there are exactly as many rows as alerts, so m_alertRows[i] is valid in the
    // loop below.
    keepRows(m_alerts, m_alertRows, m_figures.alerts.size(), [parent](qsizetype i) { return alertRow(i, parent); });
    const theme::Theme &theme = m_themes.current();
    for (qsizetype i = 0; i < m_figures.alerts.size(); ++i) {
        const Alert &alert = m_figures.alerts[i];
        QWidget *row = m_alertRows[i];
        // The icon and the message text are both tinted with the theme's shade of the alert's
        // colour, and the icon is 16 pixels.
        row->setProperty("colour", alert.colour);
        row->findChild<QLabel *>(QStringLiteral("alertIcon"))
            ->setPixmap(icons::pixmap(alert.icon, theme.shade(alert.colour), 16));
        auto *message = row->findChild<QLabel *>(QStringLiteral("alertMessage"));
        message->setText(alert.message);
        restyle(message, u"color: " + theme.shade(alert.colour).name() + u';');
        row->show();
    }
}

void ModuleLauncher::showSummary()
{
    // Four placeholders stand in for the summary rows while loading.
    showPlaceholders(m_summary, m_summaryPlaceholders, 4, m_loading);
    if (m_loading) {
        for (QWidget *row : std::as_const(m_summaryRows))
            row->hide();
        return;
    }
    QWidget *parent = m_summary->parentWidget();
    keepRows(m_summary, m_summaryRows, m_figures.summary.size(),
             [parent](qsizetype i) { return summaryRow(i, parent); });
    const theme::Theme &theme = m_themes.current();
    for (qsizetype i = 0; i < m_figures.summary.size(); ++i) {
        const SummaryRow &summary = m_figures.summary[i];
        QWidget *row = m_summaryRows[i];
        row->findChild<QLabel *>(QStringLiteral("summaryLabel"))->setText(summary.label);
        auto *value = row->findChild<QLabel *>(QStringLiteral("summaryValue"));
        value->setText(summary.value);
        restyle(value, u"color: " + theme.shade(summary.colour).name() + u"; font-weight: 600;");
        auto *track = row->findChild<QFrame *>(QStringLiteral("summaryTrack"));
        // The track and the bar are styled through ID selectors. A sheet without a selector would
        // also reach the track's child bar and overwrite its colour.
        restyle(track, u"#summaryTrack { background: " + theme.color(theme::Token::BgElevated).name()
                           + u"; border-radius: 3px; }");
        auto *bar = track->findChild<QFrame *>(QStringLiteral("summaryBar"));
        bar->setProperty("percent", summary.barPercent);
        restyle(bar, u"#summaryBar { background: " + theme.base(summary.colour).name() + u"; border-radius: 3px; }");
        auto *trackLayout = static_cast<QHBoxLayout *>(track->layout());
        // The bar's width comes from the stretch factors. Example: 30 percent gives the bar 30 and
        // the stretch 70, so the bar fills 30% of the track.
        trackLayout->setStretch(0, summary.barPercent);
        trackLayout->setStretch(1, 100 - summary.barPercent);
        row->show();
    }
}

void ModuleLauncher::showRefreshIcon()
{
    // Turned about its centre on a canvas of its own size, so that it spins
    // in place instead of growing and shrinking. The button is disabled while
    // loading: the turned picture stands for both of its states.
    const QPixmap still =
        icons::pixmap(QStringLiteral("refresh"), m_themes.current().color(theme::Token::TextSecondary));
    // The canvas copies the icon's device pixel ratio, so the painter works in device-independent
    // units. That is why the centre is taken from deviceIndependentSize().
    QPixmap turned(still.size());
    turned.setDevicePixelRatio(still.devicePixelRatio());
    turned.fill(Qt::transparent);
    QPainter painter(&turned);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSizeF size = still.deviceIndependentSize();
    painter.translate(size.width() / 2, size.height() / 2);
    painter.rotate(m_spinAngle);
    painter.translate(-size.width() / 2, -size.height() / 2);
    painter.drawPixmap(0, 0, still);
    painter.end();
    QIcon icon(turned);
    // The disabled state gets the same pixmap, so Qt does not grey the spinning icon while the
    // button is disabled.
    icon.addPixmap(turned, QIcon::Disabled);
    m_refresh->setIcon(icon);
}

void ModuleLauncher::applyColours(const theme::Theme &theme)
{
    const QColor secondary = theme.color(theme::Token::TextSecondary);
    // While the spinner runs, each timer tick redraws the icon with the current theme, so it is
    // redrawn here only when the spinner is idle.
    if (!m_spin->isActive())
        showRefreshIcon();
    m_bell->setIcon(icons::icon(QStringLiteral("bell"), secondary));
    m_logout->setIcon(icons::icon(QStringLiteral("logout"), secondary));
    restyle(m_bellDot, u"color: " + theme.base(QStringLiteral("red")).name() + u"; font-size: 9px;");
    m_bellDot->setVisible(!m_loading && m_figures.bellDot);
    restyle(m_serverDot, u"color: " + theme.base(QStringLiteral("green")).name() + u';');
    const QString elevated = theme.color(theme::Token::BgElevated).name();
    // Placeholders are found by object name among all descendants, so rows created by any earlier
    // showPlaceholders call are included.
    for (QFrame *row : findChildren<QFrame *>(QStringLiteral("placeholderRow")))
        restyle(row, u"background: " + elevated + u"; border: none; border-radius: 6px;");
}

} // namespace orvala

/*
 * Switches the window between the login, main, connections and logs views and reacts to changes in
 * the session. The constructor builds the stacked area, the homologation band and a connection
 * banner that floats over the window. It opens the DraftStore when a data folder is given, runs
 * startUp() and shows the first view. select() records the wanted view, and update() works out
 * which one may be shown given the login state, builds a fresh widget with makeView() and hands it
 * to display() one event-loop turn later. An expired session either opens a ReloginDialog over the
 * visible form or flushes drafts, logs out and returns to the login.
 */
#include "ui/shell/root/rootview.h"

#include "core/bridge/commandbridge.h"
#include "ui/services/appstore.h"
#include "ui/services/clientlog.h"
#include "ui/services/draftstore.h"
#include "ui/services/sessionmanager.h"
#include "ui/services/whenready.h"
#include "ui/shell/connections/connectionsview.h"
#include "ui/shell/login/loginview.h"
#include "ui/shell/logviewer/logviewer.h"
#include "ui/shell/root/environmentband.h"
#include "ui/shell/root/mainview.h"
#include "ui/shell/root/relogindialog.h"
#include "ui/shell/theme/thememanager.h"
#include "ui/shell/widgets/formdialog.h"
#include "ui/shell/widgets/formdraft.h"
#include "ui/shell/widgets/laterturn.h"
#include "ui/shell/widgets/toasthost.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <memory>

namespace orvala {

// Avoids a doubled separator: "/data" and "/data/" both give "/data/orvala-erp.log", and a
// trailing backslash is kept as the separator.
QString RootView::logFilePath(const QString &dataDir)
{
    if (dataDir.endsWith(u'/') || dataDir.endsWith(u'\\'))
        return dataDir + QStringLiteral("orvala-erp.log");
    return dataDir + QStringLiteral("/orvala-erp.log");
}

RootView::RootView(const ShellContext &context, QList<ModuleDescriptor> modules, QString dataDir, QWidget *parent)
    : QWidget(parent), m_ctx(context), m_modules(std::move(modules)), m_dataDir(std::move(dataDir))
{
    setObjectName(QStringLiteral("rootView"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_environmentBand = new EnvironmentBand(this);
    m_environmentBand->hide();
    outer->addWidget(m_environmentBand);
    m_stack = new QStackedLayout;
    m_stack->setContentsMargins(0, 0, 0, 0);
    outer->addLayout(m_stack);

    // The banner is a child of this widget but sits in no layout, so it overlays the top of
    // whatever view is current; its geometry is set by hand in updateBanner() and resizeEvent().
    m_bannerFrame = new QFrame(this);
    m_bannerFrame->setObjectName(QStringLiteral("connectionBanner"));
    auto *bannerLayout = new QHBoxLayout(m_bannerFrame);
    bannerLayout->setContentsMargins(6, 0, 6, 0);
    m_banner = new QLabel(m_bannerFrame);
    m_banner->setObjectName(QStringLiteral("connectionBannerText"));
    m_banner->setAlignment(Qt::AlignCenter);
    m_banner->setTextFormat(Qt::PlainText);
    m_reconnect = new QPushButton(QStringLiteral("Reconectar agora"), m_bannerFrame);
    m_reconnect->setObjectName(QStringLiteral("reconnectNowButton"));
    m_reconnect->setCursor(Qt::PointingHandCursor);
    connect(m_reconnect, &QPushButton::clicked, this, [this] { m_ctx.session.reconnectNow(); });
    bannerLayout->addStretch();
    bannerLayout->addWidget(m_banner);
    bannerLayout->addWidget(m_reconnect);
    bannerLayout->addStretch();
    m_bannerFrame->hide();

    // Without a data folder there is no DraftStore and drafts() stays null. updateDraftScope()
    // dereferences m_drafts, so it is only connected when the store exists.
    if (!m_dataDir.isEmpty()) {
        m_drafts = new DraftStore(DraftStore::folderIn(m_dataDir), m_ctx.log, this);
        m_drafts->prune(QDateTime::currentDateTimeUtc());
        updateDraftScope();
        connect(&m_ctx.store, &AppStore::sessionChanged, this, &RootView::updateDraftScope);
    }

    startUp();
    // The first choice follows the login state; update() would in any case turn "main" into
    // "login" when nobody is authenticated.
    m_selected = m_ctx.store.isAuthenticated() ? QStringLiteral("main") : QStringLiteral("login");
    connect(&m_ctx.store, &AppStore::sessionChanged, this, &RootView::update);
    connect(&m_ctx.store, &AppStore::connectionFlagsChanged, this, &RootView::updateBanner);
    update();
    updateBanner();
    connect(&m_ctx.session, &SessionManager::environmentChanged, this, &RootView::updateEnvironment);
    updateEnvironment();
}

void RootView::startUp()
{
    m_ctx.themes.apply(m_ctx.store.theme());
    connect(&m_ctx.store, &AppStore::themeChanged, this, [this] { m_ctx.themes.apply(m_ctx.store.theme()); });

    if (m_dataDir.isEmpty()) {
        m_ctx.log.warn(QStringLiteral("Não foi possível configurar log file: pasta de dados desconhecida"));
    } else {
        const QString path = logFilePath(m_dataDir);
        whenReady(this, m_ctx.bridge.set_log_path(path),
                  [this, path] { m_ctx.log.info(QStringLiteral("Log file: ") + path); });
    }
    m_ctx.log.info(QStringLiteral("OrvalaERP iniciado"));

    // Mirrors the session's link state into the store, whose connectionFlagsChanged signal drives
    // updateBanner().
    connect(&m_ctx.session, &SessionManager::statusChanged, this, [this](bool lost, bool reconnecting) {
        m_ctx.store.setConnectionLost(lost);
        m_ctx.store.setReconnecting(reconnecting);
    });
    connect(&m_ctx.session, &SessionManager::sessionExpired, this, &RootView::onSessionExpired);
}

void RootView::updateDraftScope()
{
    const QJsonValue company = m_ctx.store.empresa().toObject().value(u"cod");
    const QJsonObject user = m_ctx.store.usuario().toObject();
    // A user without a login field falls back to its cod. toVariant().toString() turns a numeric
    // cod such as 7 into "7", and an absent value into an empty string.
    const QJsonValue login = user.contains(u"login") ? user.value(u"login") : user.value(u"cod");
    m_drafts->setScope(m_ctx.store.sessionProfileId(), company.toVariant().toString(), login.toVariant().toString());
}

void RootView::onSessionExpired()
{
    if (m_relogin)
        return; // already asking
    // The open form (the topmost one) keeps everything typed: the password
    // is asked over it and the operator saves again.
    FormDialog *form = nullptr;
    // Only the main view holds forms, and the dialog is parented to the last visible FormDialog
    // that findChildren returns.
    if (m_view && m_shown == u"main") {
        for (FormDialog *candidate : m_view->findChildren<FormDialog *>()) {
            if (candidate->isVisible())
                form = candidate;
        }
    }
    if (!form) {
        returnToLogin();
        return;
    }
    m_ctx.log.warn(QStringLiteral("App: sessão expirada com formulário aberto — pedindo a senha"));
    m_relogin = new ReloginDialog(m_ctx, form);
    // The flag is shared by the three handlers below. Restoring and leaving both also end in the
    // dialog's destruction, so the flag tells the destroyed handler whether the operator answered.
    auto answered = std::make_shared<bool>(false);
    connect(m_relogin, &ReloginDialog::restored, this, [this, answered] {
        *answered = true;
        m_ctx.log.info(QStringLiteral("App: sessão restaurada"));
        if (m_ctx.toasts)
            m_ctx.toasts->success(QStringLiteral("Sessão restaurada. Salve o formulário novamente."));
    });
    connect(m_relogin, &ReloginDialog::leaveRequested, this, [answered] { *answered = true; });
    // Queued so that returnToLogin(), which tears down the main view and its forms, runs only
    // after the dialog's own done() call has returned.
    connect(m_relogin, &ReloginDialog::leaveRequested, this, &RootView::returnToLogin, Qt::QueuedConnection);
    // The form went away under the question (closed by the program): the
    // session is still expired, so the login comes back.
    connect(
        m_relogin, &QObject::destroyed, this,
        [this, answered] {
            // The isAuthenticated check avoids a second logout when something else has already
            // ended the session.
            if (!*answered && m_ctx.store.isAuthenticated())
                returnToLogin();
        },
        Qt::QueuedConnection);
    m_relogin->open();
}

void RootView::returnToLogin()
{
    m_ctx.log.warn(QStringLiteral("App: sessão expirada — redirecionando para login"));
    // The forms go with the main view: the last moment typed stays in their drafts.
    if (m_view) {
        for (FormDialog *form : m_view->findChildren<FormDialog *>()) {
            if (form->draft())
                form->draft()->flush();
        }
    }
    if (m_ctx.toasts)
        m_ctx.toasts->warning(QStringLiteral("Sessão expirada. Faça login novamente."), kExpiredToastMs);
    // logout() fires sessionChanged, which rebuilds the screen through update() and re-scopes the
    // DraftStore, so the drafts are flushed above before this call.
    m_ctx.store.logout();
    // Still needed after logout: if "logs" or "connections" was the selection, update() would have
    // kept it instead of the login.
    select(QStringLiteral("login"));
}

void RootView::select(const QString &view)
{
    m_selected = view;
    update();
}

void RootView::update()
{
    QString shown;
    // Connections and logs may be shown in either state. Any other selection becomes main when
    // logged in and login when not, so select("main") while logged out shows login.
    if (m_ctx.store.isAuthenticated())
        shown = (m_selected == u"connections" || m_selected == u"logs") ? m_selected : QStringLiteral("main");
    else
        shown = (m_selected == u"connections" || m_selected == u"logs") ? m_selected : QStringLiteral("login");
    // Nothing to do when the same view is already built. A view that has been deleted leaves
    // m_view null and is rebuilt.
    if (shown == m_shown && m_view)
        return;
    // Every view starts over when it is shown again.
    QWidget *view = makeView(shown);
    QWidget *previous = m_view;
    m_view = view;
    m_shown = shown;
    m_stack->addWidget(view);
    if (previous && previous != m_stack->currentWidget()) {
        // Built for a switch that never came to be shown.
        m_stack->removeWidget(previous);
        previous->deleteLater();
    }
    // QStackedLayout makes the first widget added its current one, so at start-up the view goes on
    // screen at once.
    if (m_stack->currentWidget() == view) { // the first view
        display(view);
        return;
    }
    // A view is built (and its widgets styled) in this turn of the event
    // loop and shown (laid out and painted) in the next, so that the old one
    // stays on screen meanwhile and the two halves never make one long stall.
    inLaterTurn(view, [this, view] {
        // A later switch may have replaced m_view before this runs; that newer view is displayed
        // by its own callback, and update() has already removed this one.
        if (m_view == view)
            display(view);
    });
}

void RootView::display(QWidget *view)
{
    QWidget *old = m_stack->currentWidget();
    m_stack->setCurrentWidget(view);
    if (old && old != view) {
        m_stack->removeWidget(old);
        old->deleteLater();
    }
    // Widgets added to the stack would otherwise paint over the banner and the toasts, so both are
    // raised after every switch.
    m_bannerFrame->raise();
    if (m_ctx.toasts)
        m_ctx.toasts->raise();
}

QWidget *RootView::makeView(const QString &id)
{
    if (id == u"login") {
        auto *login = new LoginView(m_ctx, this);
        connect(login, &LoginView::connectionsRequested, this, [this] { select(QStringLiteral("connections")); });
        connect(login, &LoginView::logsRequested, this, [this] { select(QStringLiteral("logs")); });
        connect(login, &LoginView::quitRequested, this, [this] { window()->close(); });
        return login;
    }
    if (id == u"main") {
        auto *main = new MainView(m_ctx, m_modules, this);
        connect(main, &MainView::logsRequested, this, [this] { select(QStringLiteral("logs")); });
        return main;
    }
    if (id == u"logs") {
        auto *logs = new LogViewer(m_ctx.bridge, m_ctx.log, this);
        connect(logs, &LogViewer::backRequested, this,
                [this] { select(m_ctx.store.isAuthenticated() ? QStringLiteral("main") : QStringLiteral("login")); });
        return logs;
    }
    // Any id other than login, main and logs builds the connections view.
    auto *connections =
        new ConnectionsView(m_ctx.store, m_ctx.session, m_ctx.catalogue, m_ctx.toasts, m_ctx.themes, this);
    connect(connections, &ConnectionsView::backRequested, this, [this] { select(QStringLiteral("login")); });
    return connections;
}

void RootView::updateBanner()
{
    const bool lost = m_ctx.store.connectionLost();
    if (lost) {
        const bool reconnecting = m_ctx.store.isReconnecting();
        m_banner->setText(reconnecting ? QStringLiteral("⟳  Reconectando e restaurando sessão...")
                                       : QStringLiteral("⚠  Conexão com o servidor perdida. Aguardando reconexão..."));
        m_bannerFrame->setStyleSheet(
            QStringLiteral("#connectionBanner { background: %1; } #connectionBanner QLabel { color: #ffffff; "
                           "font-weight: 600; } #connectionBanner QPushButton { color: #ffffff; background: "
                           "transparent; border: 1px solid #ffffff; border-radius: 4px; padding: 2px 10px; }")
                .arg(reconnecting ? QStringLiteral("#b45309") : QStringLiteral("#991b1b")));
        // Between attempts the operator need not wait for the next one.
        m_reconnect->setVisible(!reconnecting);
        // Each time the banner is shown it is placed again, 32 pixels high across the full width,
        // and raised above the current view.
        m_bannerFrame->setGeometry(0, 0, width(), 32);
        m_bannerFrame->raise();
    }
    m_bannerFrame->setVisible(lost);
}

void RootView::updateEnvironment()
{
    // An nfeEnvironment() of 2 is what this code treats as homologation; any other value hides the
    // band.
    const bool homologation = m_ctx.session.nfeEnvironment() == 2;
    m_environmentBand->setVisible(homologation);
    // Touches the title only when there is a top-level window other than this widget; showEvent()
    // calls this again once the widget is placed in one.
    if (QWidget *w = window(); w != this)
        w->setWindowTitle(EnvironmentBand::windowTitle(w->windowTitle(), homologation));
}

void RootView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    updateEnvironment(); // the window's title, once there is a window
}

void RootView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_bannerFrame->setGeometry(0, 0, width(), 32);
}

} // namespace orvala

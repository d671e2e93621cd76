/*
 * Builds the login screen and keeps it in step with a small state machine. The constructor creates
 * an outer stack that shows either the no-profiles page or the card. The card holds a strip
 * (status dot, profile button, manage) above a body stack of four pages: connecting, error,
 * database password and connected. The flags m_connecting, m_connected, m_error and m_loggingIn,
 * plus m_companies and m_company, are the only inputs to body(), and refresh() rebuilds every
 * visible detail from them. Control runs from the first show to selectProfile, connectProfile, the
 * async connectWithAuth call, loadCompanies and showCompanies, then from login through
 * catalogue.login to finishLogin, which hands the session to the store. Each async answer carries
 * the m_connectRun value from when it was sent, and it is dropped if that value is no longer
 * current.
 */
#include "ui/shell/login/loginview.h"

#include "ui/services/appstore.h"
#include "ui/services/commandcatalogue.h"
#include "ui/services/sessionmanager.h"
#include "ui/services/whenready.h"
#include "ui/shell/theme/icons.h"
#include "ui/shell/theme/thememanager.h"
#include "ui/shell/widgets/formatters.h"
#include "ui/shell/widgets/labels.h"
#include "ui/shell/widgets/passwordfield.h"
#include "ui/shell/widgets/toasthost.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace orvala {

namespace {

// Creates a parented push button with an object name. A "variant" dynamic property is set only
// when a variant is given, so a null variant leaves the property unset.
QPushButton *button(const QString &label, const char *name, QWidget *parent, const char *variant = nullptr)
{
    auto *b = new QPushButton(label, parent);
    b->setObjectName(QLatin1StringView(name));
    if (variant)
        b->setProperty("variant", QLatin1StringView(variant));
    return b;
}

// A password field named for tests.
QLineEdit *passwordField(const char *name, QWidget *parent)
{
    // Creates a PasswordField but returns it as a plain QLineEdit, so callers use only the
    // QLineEdit API. The parent owns it.
    auto *field = new PasswordField(parent);
    field->setObjectName(QLatin1StringView(name));
    return field;
}

// Reads the answer's "message" as a string. A missing or non-string value gives an empty string,
// and callers then fall back to their own text.
QString messageOf(const QJsonObject &answer)
{
    return answer.value(QStringLiteral("message")).toString();
}

// Both "ok" and "success" count as success. Any other status, a missing one included, is a
// failure; the comparison is case-sensitive, so "OK" fails.
bool succeeded(const QJsonObject &answer)
{
    const QString status = answer.value(QStringLiteral("status")).toString();
    return status == u"ok" || status == u"success";
}

} // namespace

// A static wrapper over fmt::cnpj. The company cards format their CNPJ line through it.
QString LoginView::formatCnpj(const QString &text)
{
    return fmt::cnpj(text);
}

// Stretches above and below centre the content vertically. The stack is fixed at 460 pixels wide
// and centred horizontally.
LoginView::LoginView(const ShellContext &context, QWidget *parent) : QWidget(parent), m_ctx(context)
{
    setObjectName(QStringLiteral("loginView"));
    auto *layout = new QVBoxLayout(this);
    layout->addStretch(1);
    auto *title = plainLabel(QStringLiteral("Orvala ERP"), "loginTitle", this);
    title->setProperty("textSize", QStringLiteral("title"));
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    auto *subtitle = plainLabel(QStringLiteral("Sistema de Gestão Empresarial"), "loginSubtitle", this, "secondary");
    subtitle->setAlignment(Qt::AlignCenter);
    layout->addWidget(subtitle);
    layout->addSpacing(12);

    // Page order matters here: index 0 is the empty state and index 1 is the card, and refresh()
    // picks between them by these indices.
    m_outer = new QStackedWidget(this);
    m_outer->setObjectName(QStringLiteral("loginOuter"));
    m_outer->setFixedWidth(460);
    m_outer->addWidget(buildEmptyState());
    m_outer->addWidget(buildCard());
    layout->addWidget(m_outer, 0, Qt::AlignHCenter);

    auto *footer = plainLabel(QStringLiteral("Orvala ERP v0.1 · Ctrl+Alt+C para configurar conexão"), "loginFooter",
                              this, "muted");
    footer->setAlignment(Qt::AlignCenter);
    layout->addWidget(footer);
    auto *diagnostics = button(QStringLiteral("Diagnóstico"), "diagnosticsButton", this, "link");
    diagnostics->setToolTip(QStringLiteral("Ver logs de diagnóstico"));
    connect(diagnostics, &QPushButton::clicked, this, &LoginView::logsRequested);
    layout->addWidget(diagnostics, 0, Qt::AlignHCenter);
    layout->addStretch(1);

    // Ctrl+Alt+C, the letter in either case, from anywhere in the window
    // while this view is shown (also before anything has the focus).
    for (const QKeySequence &keys :
         {QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_C), QKeySequence(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_C)}) {
        // Both shortcuts are parented to the view, so they share its lifetime.
        auto *shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, &LoginView::connectionsRequested);
    }
    // Any change to the saved profiles re-derives the whole screen; for example, removing the last
    // profile switches to the empty state.
    connect(&m_ctx.store, &AppStore::profilesChanged, this, &LoginView::refresh);
    // Sets up the pages before the first show. Connecting starts only in showEvent.
    refresh();
}

QWidget *LoginView::buildEmptyState()
{
    // Shown only when the store has no profiles. Its button and its hint both lead to
    // connectionsRequested.
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("loginEmptyState"));
    page->setProperty("role", QStringLiteral("card"));
    page->setAttribute(Qt::WA_StyledBackground);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(24, 24, 24, 24);
    auto *title = plainLabel(QStringLiteral("Orvala ERP"), "emptyTitle", page);
    title->setProperty("textSize", QStringLiteral("subtitle"));
    layout->addWidget(title, 0, Qt::AlignHCenter);
    layout->addWidget(plainLabel(QStringLiteral("Nenhuma conexão configurada."), "emptyLine1", page, "secondary"), 0,
                      Qt::AlignHCenter);
    layout->addWidget(plainLabel(QStringLiteral("Configure o servidor para começar."), "emptyLine2", page, "secondary"),
                      0, Qt::AlignHCenter);
    auto *configure = button(QStringLiteral("Configurar conexão"), "configureConnectionButton", page, "primary");
    connect(configure, &QPushButton::clicked, this, &LoginView::connectionsRequested);
    layout->addWidget(configure, 0, Qt::AlignHCenter);
    layout->addWidget(plainLabel(QStringLiteral("Ctrl+Alt+C para abrir configurações"), "emptyHint", page, "muted"), 0,
                      Qt::AlignHCenter);
    return page;
}

QWidget *LoginView::buildCard()
{
    // The card is the strip row on top of the m_body stack, which holds the per-state pages.
    auto *card = new QWidget(this);
    card->setObjectName(QStringLiteral("loginCard"));
    card->setProperty("role", QStringLiteral("card"));
    card->setAttribute(Qt::WA_StyledBackground);
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(20, 16, 20, 20);

    auto *stripRow = new QHBoxLayout;
    m_stripDot = plainLabel(QStringLiteral("●"), "statusDot", card);
    stripRow->addWidget(m_stripDot);
    m_strip = button(QString(), "statusStrip", card, "link");
    // The profile menu opens only when there are at least two profiles and no login is pending.
    // Picking an entry clears any typed database password, then reconnects through selectProfile.
    // The default profile is marked with a star.
    connect(m_strip, &QPushButton::clicked, this, [this] {
        const auto &profiles = m_ctx.store.profiles();
        // While a login is in flight its answer belongs to this profile.
        if (profiles.size() <= 1 || m_loggingIn)
            return;
        QMenu menu(this);
        menu.setObjectName(QStringLiteral("profileMenu"));
        for (const ConnectionProfile &p : profiles) {
            const bool isDefault = p.id == m_ctx.store.defaultProfileId();
            QAction *action = menu.addAction(buttonText(isDefault ? p.nome + QStringLiteral("  ★") : p.nome));
            // The id is copied into the action's lambda instead of referring to the loop variable.
            const QString id = p.id;
            connect(action, &QAction::triggered, this, [this, id] {
                m_dbPassword->clear();
                selectProfile(id);
            });
        }
        // exec blocks until an entry is picked or the menu is dismissed. The menu is placed at the
        // strip's bottom-left corner and is destroyed when this lambda returns.
        menu.exec(m_strip->mapToGlobal(QPoint(0, m_strip->height())));
    });
    stripRow->addWidget(m_strip, 1, Qt::AlignLeft);
    auto *manage = button(QStringLiteral("Gerenciar"), "manageButton", card, "ghost");
    manage->setToolTip(QStringLiteral("Gerenciar conexões (Ctrl+Alt+C)"));
    connect(manage, &QPushButton::clicked, this, &LoginView::connectionsRequested);
    stripRow->addWidget(manage);
    layout->addLayout(stripRow);

    // Body page order is 0 connecting, 1 error, 2 database password, 3 connected. refresh()
    // selects pages by these indices, so they must keep this order.
    m_body = new QStackedWidget(card);
    m_body->setObjectName(QStringLiteral("loginBody"));
    // Connecting.
    auto *connecting = new QWidget(m_body);
    auto *cl = new QVBoxLayout(connecting);
    cl->addWidget(plainLabel(QStringLiteral("Conectando ao servidor..."), "connectingText", connecting), 0,
                  Qt::AlignHCenter);
    m_connectingTarget = plainLabel(QString(), "connectingTarget", connecting, "muted");
    cl->addWidget(m_connectingTarget, 0, Qt::AlignHCenter);
    m_body->addWidget(connecting);
    // Error.
    auto *error = new QWidget(m_body);
    auto *el = new QVBoxLayout(error);
    auto *errorTitle = plainLabel(QStringLiteral("Falha na conexão"), "errorTitle", error, "danger");
    errorTitle->setProperty("textSize", QStringLiteral("subtitle"));
    el->addWidget(errorTitle);
    m_errorText = plainLabel(QString(), "errorText", error, "secondary");
    // The error text can be selected so the operator can copy the message.
    m_errorText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_errorText->setWordWrap(true);
    el->addWidget(m_errorText);
    auto *errorButtons = new QHBoxLayout;
    auto *retry = button(QStringLiteral("Tentar novamente"), "retryButton", error, "primary");
    // Retry reconnects the current profile with its saved password. If the profile has no saved
    // password, this lands on the database password page rather than trying again.
    connect(retry, &QPushButton::clicked, this, [this] { connectProfile(); });
    errorButtons->addWidget(retry);
    auto *configure = button(QStringLiteral("Configurar"), "errorConfigureButton", error);
    connect(configure, &QPushButton::clicked, this, &LoginView::connectionsRequested);
    errorButtons->addWidget(configure);
    el->addLayout(errorButtons);
    m_body->addWidget(error);
    // Database password.
    auto *prompt = new QWidget(m_body);
    auto *pl = new QVBoxLayout(prompt);
    pl->addWidget(plainLabel(QStringLiteral("Senha do banco não salva. Informe para conectar."), "dbPasswordNotice",
                             prompt, "warning"));
    m_dbPasswordLabel = plainLabel(QString(), "dbPasswordLabel", prompt);
    pl->addWidget(m_dbPasswordLabel);
    m_dbPassword = passwordField("dbPasswordField", prompt);
    connect(m_dbPassword, &QLineEdit::returnPressed, this, &LoginView::submitDbPassword);
    pl->addWidget(m_dbPassword);
    auto *promptButtons = new QHBoxLayout;
    auto *connectButton = button(QStringLiteral("Conectar"), "dbPasswordConnectButton", prompt, "primary");
    connect(connectButton, &QPushButton::clicked, this, &LoginView::submitDbPassword);
    promptButtons->addWidget(connectButton);
    auto *save = button(QStringLiteral("Configurar"), "dbPasswordConfigureButton", prompt);
    save->setToolTip(QStringLiteral("Salvar senha no perfil"));
    connect(save, &QPushButton::clicked, this, &LoginView::connectionsRequested);
    promptButtons->addWidget(save);
    pl->addLayout(promptButtons);
    m_body->addWidget(prompt);
    m_body->addWidget(buildConnectedPage());
    layout->addWidget(m_body);
    return card;
}

QWidget *LoginView::buildConnectedPage()
{
    // The page shown after a successful connection. showCompanies fills the company grid, which
    // sits above the user, password and remember fields.
    auto *page = new QWidget(m_body);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(plainLabel(QStringLiteral("Empresa"), "companyLabel", page, "secondary"));
    m_companyStatus = plainLabel(QString(), "companyStatus", page, "muted");
    layout->addWidget(m_companyStatus);
    m_companyArea = new QWidget(page);
    m_companyArea->setObjectName(QStringLiteral("companyGrid"));
    m_companyGrid = new QGridLayout(m_companyArea);
    m_companyGrid->setContentsMargins(0, 0, 0, 0);
    // The group is owned by the view and is exclusive. Button ids are indices into m_companies.
    m_companyButtons = new QButtonGroup(this);
    m_companyButtons->setExclusive(true);
    layout->addWidget(m_companyArea);

    layout->addWidget(plainLabel(QStringLiteral("Usuário"), "userLabel", page, "secondary"));
    m_user = new QLineEdit(page);
    m_user->setObjectName(QStringLiteral("userField"));
    m_user->setPlaceholderText(QStringLiteral("Login de acesso"));
    layout->addWidget(m_user);
    layout->addWidget(plainLabel(QStringLiteral("Senha"), "passwordLabel", page, "secondary"));
    m_password = passwordField("passwordField", page);
    layout->addWidget(m_password);
    // Enter in the user field moves focus to the password field, and Enter there tries to log in.
    connect(m_user, &QLineEdit::returnPressed, m_password, qOverload<>(&QWidget::setFocus));
    connect(m_password, &QLineEdit::returnPressed, this, &LoginView::login);
    m_remember = new QCheckBox(QStringLiteral("Lembrar usuário e empresa"), page);
    m_remember->setObjectName(QStringLiteral("rememberToggle"));
    layout->addWidget(m_remember);

    auto *buttons = new QHBoxLayout;
    m_quit = button(QStringLiteral("Sair"), "quitButton", page);
    connect(m_quit, &QPushButton::clicked, this, &LoginView::quitRequested);
    buttons->addWidget(m_quit);
    m_enter = button(QStringLiteral("Entrar"), "enterButton", page, "primary");
    connect(m_enter, &QPushButton::clicked, this, &LoginView::login);
    buttons->addWidget(m_enter, 1);
    layout->addLayout(buttons);
    return page;
}

// Only the first show starts a connection. Later shows, after a hide for instance, keep the
// current state.
void LoginView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_started)
        return;
    // Each time the view is made it starts over: the remembered login and a
    // new connection with the default profile.
    m_started = true;
    m_user->setText(m_ctx.store.lastLogin());
    // The remember box starts checked exactly when a login is remembered.
    m_remember->setChecked(!m_ctx.store.lastLogin().isEmpty());
    const auto profile = m_ctx.store.getDefaultProfile();
    // Without a default profile, an empty id is passed on.
    selectProfile(profile ? profile->id : QString());
}

std::optional<ConnectionProfile> LoginView::currentProfile() const
{
    // The profile is looked up on every call, so edits to the stored profile show at the next
    // refresh.
    return m_ctx.store.profile(m_profileId);
}

void LoginView::selectProfile(const QString &id)
{
    // The id must be set before connecting, because connectProfile reads it through
    // currentProfile().
    m_profileId = id;
    connectProfile();
}

void LoginView::connectProfile(const QString &typedPassword, bool fromPrompt)
{
    // Every call takes a new run number. If run 3 is pending and the operator picks another
    // profile, run 4 starts, and when run 3's answer arrives it fails the run check and is
    // ignored.
    const quint64 run = ++m_connectRun;
    // A login still in flight belonged to the previous run: its answer is
    // dropped when it comes.
    if (m_loggingIn)
        setLoggingIn(false);
    const auto profile = currentProfile();
    if (!profile) {
        m_connecting = m_connected = false;
        refresh();
        return;
    }
    // A typed password from the prompt is used as given; otherwise the profile's saved password is
    // used. With no password, no attempt is made and body() then shows the database password page.
    const QString password = fromPrompt ? typedPassword : profile->senha;
    if (password.isEmpty()) {
        m_connected = false;
        m_connecting = false;
        m_error.clear();
        refresh();
        return;
    }
    m_connecting = true;
    m_error.clear();
    m_connected = false;
    // Companies and the selected company are cleared so nothing from the previous connection is
    // shown or used.
    m_companies = {};
    m_company = {};
    refresh();
    // The previous session is disconnected before the new attempt.
    m_ctx.session.disconnect();
    // An empty database server falls back to the application server, and a database port of 0
    // falls back to 5432. For example, servidor "srv" with an empty servidorDB connects to the
    // database on "srv".
    const QString servidorDB = profile->servidorDB.isEmpty() ? profile->servidor : profile->servidorDB;
    const qint64 portaDB = profile->portaDB == 0 ? 5432 : profile->portaDB;
    whenReady(this,
              m_ctx.session.connectWithAuth(profile->servidor, profile->porta, profile->database, profile->usuario,
                                            password, servidorDB, portaDB, profile->orvalafiscalUrl,
                                            profile->ambienteNfe),
              [this, run](const Result<QString> &result) {
                  if (run != m_connectRun)
                      return; // another profile or attempt took over
                  m_connecting = false;
                  if (result.ok) {
                      // The token is stored in both the session and the store before the companies
                      // are requested. On failure, the error text alone moves the body to the
                      // error page.
                      m_ctx.session.setToken(result.value);
                      m_ctx.store.setDbToken(result.value);
                      m_connected = true;
                      refresh();
                      loadCompanies();
                  } else {
                      m_error = result.error;
                      refresh();
                  }
              });
}

void LoginView::loadCompanies()
{
    // Reuses the current run without incrementing it, so any later connect makes this listing's
    // answer stale.
    const quint64 run = m_connectRun;
    m_loadingCompanies = true;
    // Shows "Carregando empresas..." and removes the old cards while the request is pending.
    showCompanies();
    whenReady(this, m_ctx.catalogue.listarEmpresas(), [this, run](const Result<QJsonValue> &result) {
        if (run != m_connectRun)
            return;
        m_loadingCompanies = false;
        // Cleared before parsing, so any failure leaves an empty grid under "Nenhuma empresa
        // encontrada".
        m_companies = {};
        m_company = {};
        if (!result.ok) {
            m_ctx.toasts->error(QStringLiteral("Empresas: ") + result.error);
        } else {
            const QJsonObject answer = result.value.toObject();
            // The answer is expected as {"status": ..., "data": {"items": [...]}}. If items is
            // missing or not an array, it counts as a failure just like a bad status.
            const QJsonValue items = answer.value(QStringLiteral("data")).toObject().value(QStringLiteral("items"));
            if (!succeeded(answer) || !items.isArray()) {
                const QString message = messageOf(answer);
                m_ctx.toasts->error(message.isEmpty() ? QStringLiteral("Erro ao carregar empresas") : message);
            } else {
                m_companies = items.toArray();
                // Both sides go through fmt::number and are compared as numbers. A remembered
                // value of 0 means nothing is remembered and matches no company.
                const double remembered = fmt::number(m_ctx.store.lastEmpresaCod());
                for (const QJsonValue &c : std::as_const(m_companies)) {
                    if (remembered != 0 && fmt::number(c.toObject().value(QStringLiteral("cod"))) == remembered) {
                        m_company = c.toObject();
                        break;
                    }
                }
                // Falls back to the first company when nothing was remembered or the remembered
                // one is not in the list.
                if (m_company.isEmpty() && !m_companies.isEmpty())
                    m_company = m_companies.first().toObject();
            }
        }
        showCompanies();
        refresh();
    });
}

void LoginView::showCompanies()
{
    // deleteLater defers deletion until control returns to the event loop. This matters because
    // selectCompany calls this from inside a card's own clicked signal.
    for (QAbstractButton *b : m_companyButtons->buttons()) {
        m_companyButtons->removeButton(b);
        b->deleteLater();
    }
    if (m_loadingCompanies) {
        m_companyStatus->setText(QStringLiteral("Carregando empresas..."));
        m_companyStatus->show();
        return;
    }
    m_companyStatus->setText(QStringLiteral("Nenhuma empresa encontrada"));
    // The "none found" text is visible only for an empty list.
    m_companyStatus->setVisible(m_companies.isEmpty());
    for (int i = 0; i < m_companies.size(); ++i) {
        const QJsonObject c = m_companies.at(i).toObject();
        const QString fantazia = c.value(QStringLiteral("fantazia")).toString();
        const QString name = fantazia.isEmpty() ? c.value(QStringLiteral("nome")).toString() : fantazia;
        const QString cnpj = c.value(QStringLiteral("cnpj")).toString();
        // Selection compares whole JSON objects, so m_company must equal one of the entries in
        // m_companies.
        const bool selected = c == m_company;
        auto *card = new QPushButton(m_companyArea);
        card->setObjectName(u"companyCard_" + QString::number(i));
        card->setCheckable(true);
        card->setChecked(selected);
        // QPushButton shows its text as plain text, but for "&".
        card->setText(buttonText((selected ? QStringLiteral("● ") : QString()) + name
                                 + (cnpj.isEmpty() ? QString() : u'\n' + formatCnpj(cnpj))));
        card->setToolTip(plainToolTip(name));
        card->setMinimumHeight(52);
        m_companyButtons->addButton(card, i);
        // Two columns, filled row by row: cards 0 and 1 go in row 0, card 2 starts row 1.
        m_companyGrid->addWidget(card, i / 2, i % 2);
        // The captured index stays valid because every change to m_companies rebuilds the cards.
        connect(card, &QPushButton::clicked, this, [this, i] { selectCompany(i); });
    }
}

void LoginView::selectCompany(int index)
{
    // Rebuilding the cards moves the "●" marker, and refresh() re-enables Entrar now that a
    // company is set.
    m_company = m_companies.at(index).toObject();
    showCompanies();
    refresh();
}

void LoginView::submitDbPassword()
{
    // A password is sent exactly as typed: blanks may be part of it.
    const QString typed = m_dbPassword->text();
    if (typed.isEmpty()) {
        m_dbPassword->setFocus();
        m_ctx.toasts->error(QStringLiteral("Informe a senha do banco de dados"));
        return;
    }
    // The field is cleared before connecting, so the typed password does not stay in the widget.
    m_dbPassword->clear();
    connectProfile(typed, true);
}

void LoginView::login()
{
    // Ignored while a login is pending or before the connection succeeds; Enter in the password
    // field also reaches this check.
    if (m_loggingIn || !m_connected)
        return;
    if (m_company.isEmpty()) {
        m_ctx.toasts->error(QStringLiteral("Selecione uma empresa"));
        return;
    }
    // The user name is trimmed for both the check and the request.
    const QString user = m_user->text().trimmed();
    if (user.isEmpty()) {
        m_user->setFocus();
        m_ctx.toasts->error(QStringLiteral("Informe o usuário"));
        return;
    }
    const QString password = m_password->text(); // as typed, never trimmed
    if (password.isEmpty()) {
        m_password->setFocus();
        m_ctx.toasts->error(QStringLiteral("Informe a senha"));
        return;
    }
    // Disables the inputs and the strip, which also blocks the profile menu, until the answer
    // arrives.
    setLoggingIn(true);
    // A reconnect raises m_connectRun and resets m_loggingIn, so this answer is then discarded.
    const quint64 run = m_connectRun;
    whenReady(this, m_ctx.catalogue.login(user, password, m_company.value(QStringLiteral("cod"))),
              [this, run](const Result<QJsonValue> &result) {
                  if (run != m_connectRun)
                      return; // an answer for a connection this view has left
                  setLoggingIn(false);
                  if (!result.ok) {
                      m_ctx.toasts->error(result.error);
                      return;
                  }
                  const QJsonObject answer = result.value.toObject();
                  const QJsonValue data = answer.value(QStringLiteral("data"));
                  // Checks run in order, and the first failure sets the message: status, then data
                  // is an object, then a non-empty token, then usuario is an object.
                  QString failure;
                  if (!succeeded(answer))
                      failure = messageOf(answer).isEmpty() ? QStringLiteral("Usuário ou senha inválidos")
                                                            : messageOf(answer);
                  else if (!data.isObject())
                      failure = QStringLiteral("Servidor não retornou dados de sessão");
                  else if (data[QStringLiteral("token")].toString().isEmpty())
                      failure = QStringLiteral("Servidor não retornou token de sessão");
                  else if (!data[QStringLiteral("usuario")].isObject())
                      failure = QStringLiteral("Servidor não retornou dados do usuário");
                  if (!failure.isEmpty()) {
                      m_ctx.toasts->error(failure);
                      return;
                  }
                  finishLogin(data.toObject());
              });
}

void LoginView::finishLogin(const QJsonObject &data)
{
    AppStore &store = m_ctx.store;
    ToastHost *toasts = m_ctx.toasts;
    const QString user = m_user->text().trimmed();
    // Uses the server's "empresa" when it is present and not null, otherwise the company selected
    // on the card.
    const QJsonValue company = data.contains(QStringLiteral("empresa")) && !data[QStringLiteral("empresa")].isNull()
                                   ? data[QStringLiteral("empresa")]
                                   : QJsonValue(m_company);
    // The session gets the login token, which replaces the database token set when connecting.
    m_ctx.session.setToken(data[QStringLiteral("token")].toString());
    // The remembered login is written before the session: marking it
    // authenticated replaces this view.
    if (m_remember->isChecked())
        store.setLastLogin(user, m_company.value(QStringLiteral("cod")));
    else
        store.setLastLogin(QString(), 0);
    // An unchecked remember box writes an empty login and code 0, which loadCompanies reads as
    // nothing remembered. Any save error from this write is shown as a warning when there is a
    // toast host.
    if (toasts && !store.saveError().isEmpty())
        toasts->warning(store.saveError());
    // The profile id is stored before setSession.
    store.setSessionProfileId(m_profileId);
    store.setSession(data[QStringLiteral("token")].toString(), data[QStringLiteral("usuario")], company,
                     data[QStringLiteral("config")], data[QStringLiteral("funcoes")].toArray(),
                     data[QStringLiteral("empresas_acesso")].toArray());
    const QJsonObject usuario = data[QStringLiteral("usuario")].toObject();
    // The welcome name is usuario.nome, or usuario.login when nome is empty.
    const QString name = usuario.value(QStringLiteral("nome")).toString().isEmpty()
                             ? usuario.value(QStringLiteral("login")).toString()
                             : usuario.value(QStringLiteral("nome")).toString();
    // The parameters arrive after this view is gone: the store receives them.
    whenReady(&store, m_ctx.catalogue.obterParametros(), [&store, toasts, name](const Result<QJsonValue> &result) {
        // The store is this callback's context, and it captures only the store, the toast pointer
        // and the name, never the view. Parameters are kept only on success with a "data" field,
        // but the welcome toast shows either way.
        const QJsonObject answer = result.value.toObject();
        if (result.ok && succeeded(answer) && answer.contains(QStringLiteral("data")))
            store.setParametros(answer.value(QStringLiteral("data")));
        if (toasts)
            toasts->success(QStringLiteral("Bem-vindo, %1!").arg(name));
    });
}

void LoginView::setLoggingIn(bool on)
{
    m_loggingIn = on;
    // Besides the label, refresh() applies the enabled state for the new flag.
    m_enter->setText(on ? QStringLiteral(" Entrando...") : QStringLiteral("Entrar"));
    refresh();
}

LoginView::Body LoginView::body() const
{
    // Precedence runs top to bottom: no profiles beats every other state, and connecting beats a
    // stale error.
    if (m_ctx.store.profiles().isEmpty())
        return Body::NoProfiles;
    if (m_connecting)
        return Body::Connecting;
    if (!m_error.isEmpty())
        return Body::Error;
    const auto profile = currentProfile();
    // Reached when the connection is not up and there is no profile or no saved password. A failed
    // attempt with a typed password shows Error instead, because the error is checked first.
    if (!m_connected && (!profile || profile->senha.isEmpty()))
        return Body::DbPassword;
    return Body::Connected;
}

void LoginView::refresh()
{
    const Body shown = body();
    // Outer stack index 0 is the empty state and index 1 is the card.
    m_outer->setCurrentIndex(shown == Body::NoProfiles ? 0 : 1);
    const auto profile = currentProfile();
    // The target text is updated only while connecting and otherwise keeps its last value.
    if (shown == Body::Connecting)
        m_connectingTarget->setText(profile ? profile->servidor + u':' + QString::number(profile->porta) : QString());
    m_errorText->setText(m_error);
    // With no profile, the label keeps the previous profile's user.
    if (profile)
        m_dbPasswordLabel->setText(QStringLiteral("Senha do banco (%1)").arg(profile->usuario));
    switch (shown) {
    case Body::NoProfiles:
    case Body::Connecting:
        // NoProfiles also resets the body, though the outer stack hides the card anyway.
        m_body->setCurrentIndex(0);
        break;
    case Body::Error:
        m_body->setCurrentIndex(1);
        break;
    case Body::DbPassword:
        m_body->setCurrentIndex(2);
        break;
    case Body::Connected:
        m_body->setCurrentIndex(3);
        break;
    }

    // Builds the strip text, for example "Loja — Conectado", or "Selecionar conexão — —" when no
    // profile is selected.
    const QString state = m_connecting         ? QStringLiteral("Conectando...")
                          : !m_error.isEmpty() ? QStringLiteral("Erro")
                          : m_connected        ? QStringLiteral("Conectado")
                                               : QStringLiteral("—");
    m_strip->setText(
        buttonText((profile ? profile->nome : QStringLiteral("Selecionar conexão")) + QStringLiteral(" — ") + state));
    const theme::Theme &t = m_ctx.themes.current();
    // The dot uses the current theme's colours and is set through a stylesheet on each refresh, so
    // a theme change shows at the next refresh.
    const QColor dot = m_connecting         ? t.color(theme::Token::Warning)
                       : !m_error.isEmpty() ? t.color(theme::Token::Danger)
                       : m_connected        ? t.color(theme::Token::Success)
                                            : t.color(theme::Token::TextMuted);
    m_stripDot->setStyleSheet(u"color: " + dot.name() + u';');
    // The pointing cursor appears only when clicking would open the profile menu, which needs at
    // least two profiles.
    m_strip->setCursor(m_ctx.store.profiles().size() > 1 ? Qt::PointingHandCursor : Qt::ArrowCursor);

    const bool idle = !m_loggingIn;
    m_user->setEnabled(idle);
    m_password->setEnabled(idle);
    m_remember->setEnabled(idle);
    m_quit->setEnabled(idle);
    m_strip->setEnabled(idle);
    for (QAbstractButton *b : m_companyButtons->buttons())
        b->setEnabled(idle);
    // Entrar needs both no pending login and a selected company.
    m_enter->setEnabled(idle && !m_company.isEmpty());
}

} // namespace orvala

/*
 * Builds the connections screen: a header with a back button, a fixed-width list of the store's
 * profiles, and a scrolling editor that holds the profile form, the theme cards, the
 * connection-test result and the action buttons. The form holds a working copy, and three fields
 * track it: m_selectedId is the stored profile it edits, m_isNew says it is a new one, and m_dirty
 * says it has unsaved edits. loadProfile resets all three, then reloadList rebuilds the list,
 * title and buttons from them. Store signals rebuild the list, and each store write made here is
 * followed by a check of the store's save error, shown as a toast.
 */
#include "ui/shell/connections/connectionsview.h"

#include "ui/shell/widgets/labels.h"

#include "ui/services/appstore.h"
#include "ui/services/commandcatalogue.h"
#include "ui/services/sessionmanager.h"
#include "ui/services/whenready.h"
#include "ui/shell/connections/profileform.h"
#include "ui/shell/connections/profilerules.h"
#include "ui/shell/connections/themecards.h"
#include "ui/shell/theme/icons.h"
#include "ui/shell/theme/thememanager.h"
#include "ui/shell/widgets/jsontext.h"
#include "ui/shell/widgets/toasthost.h"

#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace orvala {

namespace {

// Modal yes/no box with Portuguese button texts. No is the default button, so pressing Enter
// declines. Returns true only when Yes was chosen.
bool askWithDialog(QWidget *parent, const QString &question)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Configurar Conexões"), question,
                    QMessageBox::Yes | QMessageBox::No, parent);
    box.setObjectName(QStringLiteral("confirmDialog"));
    // Plain text, so a profile name inside the question is shown as typed and is never read as
    // markup.
    box.setTextFormat(Qt::PlainText);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("Sim"));
    box.button(QMessageBox::No)->setText(QStringLiteral("Não"));
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

// Asked by confirmLeavingChanges before unsaved edits in the form are dropped.
constexpr auto kUnsavedQuestion = "Existem alterações não salvas. Deseja continuar?";

} // namespace

// The widgets are built before any signal is connected or any profile loaded, because reloadList,
// loadProfile and applyColours all use the widget pointers that the build helpers set.
ConnectionsView::ConnectionsView(AppStore &store, SessionManager &session, CommandCatalogue &catalogue,
                                 ToastHost *toasts, theme::ThemeManager &themes, QWidget *parent)
    : QWidget(parent), m_store(store), m_session(session), m_catalogue(catalogue), m_toasts(toasts), m_themes(themes)
{
    setObjectName(QStringLiteral("connectionsView"));
    // Default answerer for every yes/no question here; setConfirm can replace it.
    m_confirm = [this](const QString &question) { return askWithDialog(this, question); };

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildHeader());
    auto *body = new QHBoxLayout;
    body->setContentsMargins(16, 16, 16, 16);
    body->setSpacing(16);
    body->addWidget(buildList());
    body->addWidget(buildEditor(), 1);
    layout->addLayout(body, 1);

    // Both a changed profile list and a changed default rebuild the list, since the default is
    // drawn as a star and affects the "Definir padrão" button.
    connect(&m_store, &AppStore::profilesChanged, this, &ConnectionsView::reloadList);
    connect(&m_store, &AppStore::defaultProfileChanged, this, &ConnectionsView::reloadList);
    connect(&m_store, &AppStore::themeChanged, this, [this] { m_themeCards->setCurrent(m_store.theme()); });
    connect(&m_store, &AppStore::passwordNotSaved, this, &ConnectionsView::passwordNotSaved);
    // Keeps the form's "Testar API" button in step with whether a session is open.
    connect(&m_session, &SessionManager::statusChanged, this, &ConnectionsView::updateSessionState);
    connect(&m_themes, &theme::ThemeManager::themeChanged, this, &ConnectionsView::applyColours);

    // Opens on the default profile, else the first, else a new one.
    if (const std::optional<ConnectionProfile> initial = m_store.getDefaultProfile())
        loadProfile(*initial, initial->id, false);
    else
        loadProfile(ConnectionProfile(), QString(), true);
    // Theme cards, button icons and session state are set once from current values here; from then
    // on the signals connected above keep them current.
    m_themeCards->setCurrent(m_store.theme());
    applyColours(m_themes.current());
    updateSessionState();
}

const ConnectionProfile &ConnectionsView::form() const
{
    // The form's working copy, which differs from the stored profile while hasUnsavedChanges() is
    // true.
    return m_form->profile();
}

QWidget *ConnectionsView::buildHeader()
{
    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("connectionsHeader"));
    header->setProperty("role", QStringLiteral("header"));
    header->setAttribute(Qt::WA_StyledBackground);
    auto *layout = new QHBoxLayout(header);
    layout->setContentsMargins(16, 10, 16, 10);
    auto *back = new QPushButton(QStringLiteral("Voltar"), header);
    back->setObjectName(QStringLiteral("backButton"));
    back->setProperty("variant", QStringLiteral("ghost"));
    // The icon colour is taken from the theme current at construction; applyColours does not
    // repaint this button.
    back->setIcon(icons::icon(QStringLiteral("chevron-left"), m_themes.current().color(theme::Token::TextSecondary)));
    connect(back, &QPushButton::clicked, this, &ConnectionsView::backRequested);
    layout->addWidget(back);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(0);
    auto *title = plainLabel(QStringLiteral("Configurar Conexões"), "connectionsTitle", header);
    title->setProperty("textSize", QStringLiteral("title"));
    auto *subtitle = plainLabel(QStringLiteral("Perfis de conexão ao OrvalaSrv"), "connectionsSubtitle", header);
    subtitle->setProperty("tone", QStringLiteral("secondary"));
    titles->addWidget(title);
    titles->addWidget(subtitle);
    layout->addLayout(titles, 1);
    return header;
}

// The column shows either the list or the empty placeholder; reloadList switches between them by
// whether the store has profiles.
QWidget *ConnectionsView::buildList()
{
    auto *column = new QWidget(this);
    column->setObjectName(QStringLiteral("profileColumn"));
    column->setProperty("role", QStringLiteral("card"));
    column->setAttribute(Qt::WA_StyledBackground);
    column->setFixedWidth(280);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(12, 12, 12, 12);
    auto *top = new QHBoxLayout;
    m_countLabel = plainLabel(QString(), "profileCount", column);
    m_countLabel->setProperty("textSize", QStringLiteral("subtitle"));
    top->addWidget(m_countLabel, 1);
    auto *add = new QPushButton(QStringLiteral("+"), column);
    add->setObjectName(QStringLiteral("newProfileButton"));
    add->setToolTip(QStringLiteral("Nova conexão"));
    add->setFixedWidth(36);
    connect(add, &QPushButton::clicked, this, &ConnectionsView::newProfile);
    top->addWidget(add);
    layout->addLayout(top);

    m_list = new QListWidget(column);
    m_list->setObjectName(QStringLiteral("profileList"));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSpacing(2);
    // Queued: answering the question and rebuilding the list happen outside
    // the list's own signal. The list mirrors the store's order.
    connect(
        m_list, &QListWidget::currentRowChanged, this,
        [this](int row) {
            // Row is -1 when the selection is cleared, and can be out of range if the store shrank
            // before this queued call ran; both cases are ignored. Rows map to store indices
            // because reloadList adds items in store order.
            if (row >= 0 && row < m_store.profiles().size())
                selectProfile(m_store.profiles().at(row).id);
        },
        Qt::QueuedConnection);
    layout->addWidget(m_list, 1);

    // Placeholder shown in place of the list when the store holds no profiles.
    m_emptyList = new QWidget(column);
    m_emptyList->setObjectName(QStringLiteral("profileListEmpty"));
    auto *empty = new QVBoxLayout(m_emptyList);
    auto *none = plainLabel(QStringLiteral("Nenhuma conexão."), "profileListEmptyText", m_emptyList);
    auto *hint = plainLabel(QStringLiteral("Clique em + para criar."), "profileListEmptyHint", m_emptyList);
    for (QLabel *label : {none, hint}) {
        label->setAlignment(Qt::AlignCenter);
        label->setProperty("tone", QStringLiteral("muted"));
        empty->addWidget(label);
    }
    layout->addWidget(m_emptyList);
    layout->addStretch(0);
    return column;
}

QWidget *ConnectionsView::buildEditor()
{
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("profileEditorScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 8, 0);
    layout->setSpacing(14);

    auto *card = new QWidget(content);
    card->setProperty("role", QStringLiteral("card"));
    card->setAttribute(Qt::WA_StyledBackground);
    auto *cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(18, 16, 18, 18);
    cardLayout->setSpacing(12);
    m_formTitle = plainLabel(QString(), "formTitle", card);
    m_formTitle->setProperty("textSize", QStringLiteral("subtitle"));
    cardLayout->addWidget(m_formTitle);
    m_form = new ProfileForm(m_themes, card);
    // Any operator edit marks the form dirty and hides the last test result, which no longer
    // matches the form's values.
    connect(m_form, &ProfileForm::edited, this, [this] {
        m_dirty = true;
        clearTestResult();
    });
    connect(m_form, &ProfileForm::fiscalTestRequested, this, &ConnectionsView::testFiscalService);
    cardLayout->addWidget(m_form);
    layout->addWidget(card);

    auto *appearance = new QWidget(content);
    appearance->setProperty("role", QStringLiteral("card"));
    appearance->setAttribute(Qt::WA_StyledBackground);
    auto *appearanceLayout = new QVBoxLayout(appearance);
    appearanceLayout->setContentsMargins(18, 16, 18, 18);
    auto *appearanceTitle = plainLabel(QStringLiteral("Aparência"), "appearanceTitle", appearance);
    appearanceTitle->setProperty("textSize", QStringLiteral("subtitle"));
    appearanceLayout->addWidget(appearanceTitle);
    // Theme cards are highlighted from m_store.theme(), both here at start and on each
    // themeChanged signal from the store.
    m_themeCards = new ThemeCards(m_themes, appearance);
    // The store keeps the choice; the root view applies whatever it holds.
    connect(m_themeCards, &ThemeCards::themeChosen, this, [this](const QString &value) {
        m_store.setTheme(value);
        reportStoreFailure();
    });
    appearanceLayout->addWidget(m_themeCards);
    layout->addWidget(appearance);

    // Hidden until showTestResult; clearTestResult hides it again.
    m_testResult = plainLabel(QString(), "connectionTestResult", content);
    m_testResult->setWordWrap(true);
    m_testResult->hide();
    layout->addWidget(m_testResult);

    auto *buttons = new QHBoxLayout;
    m_testButton = new QPushButton(content);
    m_testButton->setObjectName(QStringLiteral("testConnectionButton"));
    connect(m_testButton, &QPushButton::clicked, this, &ConnectionsView::testConnection);
    m_defaultButton = new QPushButton(QStringLiteral("Definir padrão"), content);
    m_defaultButton->setObjectName(QStringLiteral("setDefaultButton"));
    connect(m_defaultButton, &QPushButton::clicked, this, &ConnectionsView::makeDefault);
    m_deleteButton = new QPushButton(QStringLiteral("Excluir"), content);
    m_deleteButton->setObjectName(QStringLiteral("deleteProfileButton"));
    m_deleteButton->setProperty("variant", QStringLiteral("danger"));
    connect(m_deleteButton, &QPushButton::clicked, this, &ConnectionsView::deleteSelected);
    m_saveButton = new QPushButton(QStringLiteral("Salvar"), content);
    m_saveButton->setObjectName(QStringLiteral("saveProfileButton"));
    m_saveButton->setProperty("variant", QStringLiteral("primary"));
    connect(m_saveButton, &QPushButton::clicked, this, &ConnectionsView::save);
    buttons->addWidget(m_testButton);
    buttons->addWidget(m_defaultButton);
    buttons->addWidget(m_deleteButton);
    buttons->addStretch(1);
    buttons->addWidget(m_saveButton);
    layout->addLayout(buttons);
    layout->addStretch(1);
    // Gives the test button its first text and enables it; the button is created without text.
    setTestRunning(false);

    scroll->setWidget(content);
    return scroll;
}

// ------------------------------------------------------------ selection

void ConnectionsView::loadProfile(const ConnectionProfile &profile, const QString &id, bool isNew)
{
    // The editing state is set before the form and list are refreshed, because reloadList and
    // updateTitleAndButtons read m_selectedId and m_isNew.
    m_selectedId = id;
    m_isNew = isNew;
    m_dirty = false;
    // setProfile fills the widgets through setText and setChecked, which emit neither textEdited
    // nor clicked, so m_dirty stays false after loading.
    m_form->setProfile(profile);
    clearTestResult();
    reloadList();
}

bool ConnectionsView::confirmLeavingChanges()
{
    // Asks only when the form has unsaved edits; with none it returns true at once.
    return !m_dirty || m_confirm(QString::fromUtf8(kUnsavedQuestion));
}

void ConnectionsView::selectProfile(const QString &id)
{
    const std::optional<ConnectionProfile> profile = m_store.profile(id);
    // An unknown id, or a click on the stored profile already in the form, changes nothing; the
    // list is rebuilt so its selection matches the form again.
    if (!profile || (id == m_selectedId && !m_isNew)) {
        reloadList();
        return;
    }
    if (!confirmLeavingChanges()) {
        reloadList(); // the list goes back to the profile being edited
        return;
    }
    // The profile is read from the store again, so any edits the operator agreed to drop are
    // replaced by the stored values.
    loadProfile(*profile, id, false);
}

void ConnectionsView::newProfile()
{
    // Even when the form already holds a new profile, dirty edits are confirmed before it is reset
    // to a blank one.
    if (!confirmLeavingChanges())
        return;
    loadProfile(ConnectionProfile(), QString(), true);
}

void ConnectionsView::reloadList()
{
    const QList<ConnectionProfile> &profiles = m_store.profiles();
    m_countLabel->setText(QStringLiteral("Conexões (%1)").arg(profiles.size()));
    // Blocks currentRowChanged while the list is cleared and reselected, so the rebuild does not
    // queue a selectProfile call of its own.
    const QSignalBlocker blocker(m_list);
    m_list->clear();
    for (const ConnectionProfile &p : profiles) {
        const bool isDefault = p.id == m_store.defaultProfileId();
        auto *item = new QListWidgetItem(
            (isDefault ? p.nome + u"  ★" : p.nome) + u'\n' + p.servidor + u':' + QString::number(p.porta), m_list);
        item->setData(Qt::UserRole, p.id);
        item->setToolTip(isDefault ? QStringLiteral("Conexão padrão") : QString());
        // Only a stored profile being edited is highlighted; a new profile leaves no row selected.
        if (!m_isNew && p.id == m_selectedId)
            m_list->setCurrentItem(item);
    }
    if (m_isNew || m_selectedId.isEmpty())
        m_list->clearSelection();
    m_list->setVisible(!profiles.isEmpty());
    m_emptyList->setVisible(profiles.isEmpty());
    updateTitleAndButtons();
}

void ConnectionsView::updateTitleAndButtons()
{
    // A selected id that is no longer in the store is shown as a new profile: title "Nova
    // conexão", no delete button, no default button.
    const std::optional<ConnectionProfile> selected = m_isNew ? std::nullopt : m_store.profile(m_selectedId);
    m_formTitle->setText(selected ? u"Editar: " + selected->nome : QStringLiteral("Nova conexão"));
    m_deleteButton->setVisible(selected.has_value());
    // "Definir padrão" is hidden for the profile that is already the default.
    m_defaultButton->setVisible(selected && selected->id != m_store.defaultProfileId());
}

// ------------------------------------------------------------ actions

void ConnectionsView::save()
{
    ConnectionProfile profile = m_form->profile();
    // Nothing reaches the store while validationError reports a problem; the form keeps its
    // values.
    if (const QString error = connections::validationError(profile); !error.isEmpty()) {
        toastError(error);
        return;
    }
    // A profile deleted from the store while being edited is saved as a new one. The id is cleared
    // so the store assigns one, and the returned id becomes the selection.
    if (m_isNew || !m_store.profile(m_selectedId)) {
        profile.id.clear();
        m_selectedId = m_store.addProfile(profile);
        m_isNew = false;
    } else {
        profile.id = m_selectedId;
        m_store.updateProfile(profile);
    }
    // The profile is in use for this run either way; when the file could not
    // be written the form keeps its values as unsaved changes, so that the
    // operator can save again.
    const bool written = m_store.saveError().isEmpty();
    // m_dirty is the opposite of written, so a failed write leaves the form marked as having
    // unsaved changes.
    m_dirty = !written;
    reloadList();
    if (written)
        toastSuccess(connections::savedMessage(profile.nome));
    else
        toastError(connections::notSavedMessage(profile.nome, m_store.saveError()));
}

void ConnectionsView::makeDefault()
{
    // Only a stored profile can be made default; a new or missing one makes this a no-op. The list
    // and buttons refresh through the store's defaultProfileChanged signal.
    const std::optional<ConnectionProfile> selected = m_isNew ? std::nullopt : m_store.profile(m_selectedId);
    if (!selected)
        return;
    m_store.setDefaultProfile(selected->id);
    if (reportStoreFailure())
        return;
    toastSuccess(connections::defaultMessage(selected->nome));
}

void ConnectionsView::deleteSelected()
{
    const std::optional<ConnectionProfile> selected = m_isNew ? std::nullopt : m_store.profile(m_selectedId);
    // Asks before every delete, naming the profile; a "No" leaves everything as it was.
    if (!selected || !m_confirm(connections::deleteQuestion(selected->nome)))
        return;
    m_store.deleteProfile(selected->id);
    // The failure toast is shown at once, yet the code below still chooses what to show from the
    // store's current list.
    const bool failed = reportStoreFailure();
    // Three outcomes: profiles remain and the operator drops any edits, so the first is loaded;
    // the store is empty, so a blank new form is loaded without asking; or profiles remain but the
    // operator keeps the edits.
    if (!m_store.profiles().isEmpty() && confirmLeavingChanges()) {
        const ConnectionProfile first = m_store.profiles().first();
        loadProfile(first, first.id, false);
    } else if (m_store.profiles().isEmpty()) {
        loadProfile(ConnectionProfile(), QString(), true);
    } else {
        // The operator keeps the edits of a profile that no longer exists:
        // they can only be saved as a new one.
        m_selectedId.clear();
        m_isNew = true;
        reloadList();
    }
    if (!failed)
        toastSuccess(QStringLiteral("Conexão excluída"));
}

bool ConnectionsView::reportStoreFailure()
{
    // Reads the store's save error, which holds the reason for the last failed write; empty means
    // that write succeeded.
    if (m_store.saveError().isEmpty())
        return false;
    toastError(m_store.saveError());
    return true;
}

void ConnectionsView::testConnection()
{
    // Ignores clicks while a test is running.
    if (m_testRunning)
        return;
    const ConnectionProfile form = m_form->profile();
    if (const QString error = connections::validationError(form); !error.isEmpty()) {
        toastError(error);
        return;
    }
    setTestRunning(true);
    clearTestResult();
    // Any open session is closed first; the test opens its own with the form's values.
    m_session.disconnect();
    // Empty or zero fields fall back: the database host to the application server host, the
    // database port to kDefaultPortDB, and the NF-e environment to 2, the homologação number
    // ProfileForm uses.
    QFuture<Result<QString>> connected =
        m_session.connectWithAuth(form.servidor, form.porta, form.database, form.usuario, form.senha,
                                  form.servidorDB.isEmpty() ? form.servidor : form.servidorDB,
                                  form.portaDB != 0 ? form.portaDB : connections::kDefaultPortDB, form.orvalafiscalUrl,
                                  form.ambienteNfe != 0 ? form.ambienteNfe : 2);
    // A session that works stays open, so that "Testar API" can use it at
    // once (the login view opens its own when it is shown again). The answer
    // is taken by the session manager itself, so that a test's session is
    // closed when this screen is gone by then, or when it brought no token.
    QPointer<ConnectionsView> self(this);
    // The callback's context is the session rather than this view, so it can run after the view is
    // gone; self becomes null then.
    SessionManager *session = &m_session;
    whenReady(session, connected, [self, session](const Result<QString> &result) {
        // The open session belongs to this test only when its token equals the one the test
        // returned. E.g. an ok result with an empty token and a connected session whose token is
        // also empty gives true, and that session is closed below.
        const bool testSession = result.ok && session->isConnected() && session->getToken() == result.value;
        if (testSession && (!self || result.value.isEmpty()))
            session->disconnect();
        if (!self)
            return;
        self->setTestRunning(false);
        if (!result.ok)
            self->showTestResult(false, result.error);
        else if (result.value.isEmpty())
            self->showTestResult(false, QStringLiteral("Servidor não retornou token"));
        else
            self->showTestResult(true, QStringLiteral("Conexão estabelecida com sucesso!"));
        // The connection may have opened or closed, so the form's fiscal button is updated.
        self->updateSessionState();
    });
}

void ConnectionsView::testFiscalService()
{
    // The fiscal test goes through the application server, so it needs an open session, and a
    // second click while one runs is ignored.
    if (m_fiscalRunning || !m_session.isConnected())
        return;
    m_fiscalRunning = true;
    m_form->setFiscalRunning(true);
    m_form->clearFiscalResult();
    const QString url = connections::fiscalUrlForTest(m_form->profile());
    // Here whenReady takes this view as its context, and the callback uses this directly.
    whenReady(this, m_catalogue.fiscalTestarComunicacao(url), [this](const Result<QJsonValue> &result) {
        m_fiscalRunning = false;
        m_form->setFiscalRunning(false);
        if (!result.ok) {
            m_form->setFiscalResult(false, result.error, {}, {});
            toastError(QStringLiteral("Erro ao testar API"));
            return;
        }
        // A reply that is not a JSON object becomes an empty object; its status is then not
        // "success", so it takes the failure branch.
        const QJsonObject response = result.value.toObject();
        const QString message = response.value(QStringLiteral("message")).toString();
        // Any status other than "success", a missing one included, is shown as a failure, with a
        // fallback text when the reply has no message.
        if (response.value(QStringLiteral("status")).toString() == u"success") {
            const QJsonObject data = response.value(QStringLiteral("data")).toObject();
            m_form->setFiscalResult(
                true, message.isEmpty() ? QStringLiteral("API OrvalaFiscal respondeu com sucesso") : message,
                json::text(data.value(QStringLiteral("api_versao"))),
                json::text(data.value(QStringLiteral("latencia_ms"))));
            toastSuccess(QStringLiteral("OrvalaFiscal online!"));
        } else {
            m_form->setFiscalResult(false, message.isEmpty() ? QStringLiteral("OrvalaFiscal não respondeu") : message,
                                    {}, {});
            toastError(QStringLiteral("OrvalaFiscal indisponível"));
        }
    });
}

// ------------------------------------------------------------ state shown

void ConnectionsView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Session state is read again each time the view is shown, on top of the statusChanged
    // connection.
    updateSessionState();
}

void ConnectionsView::updateSessionState()
{
    m_form->setSessionConnected(m_session.isConnected());
}

void ConnectionsView::setTestRunning(bool running)
{
    m_testRunning = running;
    // The leading space separates the text from the icon that applyColours sets.
    m_testButton->setText(running ? QStringLiteral(" Testando...") : QStringLiteral(" Testar"));
    m_testButton->setEnabled(!running);
}

void ConnectionsView::showTestResult(bool ok, const QString &text)
{
    // Kept so applyColours can repaint the result box in the right colour after a theme change.
    m_testOk = ok;
    m_testResult->setText(text);
    m_testResult->setProperty("ok", ok);
    ProfileForm::paintResultBox(m_testResult, ok, m_themes.current());
    m_testResult->show();
}

void ConnectionsView::clearTestResult()
{
    m_testResult->clear();
    m_testResult->hide();
}

void ConnectionsView::passwordNotSaved(const QString &profileId, const QString &message)
{
    // A notice about the profile in the form is shown inside the form, which also unchecks "Salvar
    // senha"; notices about any other profile become an error toast.
    if (profileId == m_selectedId && !m_isNew)
        m_form->showPasswordNotSaved(message);
    else
        toastError(message);
}

void ConnectionsView::applyColours(const theme::Theme &theme)
{
    m_testButton->setIcon(icons::icon(QStringLiteral("wifi"), theme.color(theme::Token::TextPrimary), 16));
    m_saveButton->setIcon(icons::icon(QStringLiteral("check"), theme.color(theme::Token::AccentFg), 16));
    m_defaultButton->setIcon(icons::icon(QStringLiteral("star"), theme.color(theme::Token::Warning), 16));
    m_deleteButton->setIcon(icons::icon(QStringLiteral("trash"), theme.color(theme::Token::Danger), 16));
    // isVisibleTo(this) rather than isVisible, so the box is repainted even while the whole view
    // is hidden.
    if (m_testResult->isVisibleTo(this))
        ProfileForm::paintResultBox(m_testResult, m_testOk, theme);
}

void ConnectionsView::toastError(const QString &text)
{
    // m_toasts is a QPointer, so messages are dropped when no toast host was given or it has been
    // destroyed.
    if (m_toasts)
        m_toasts->error(text);
}

void ConnectionsView::toastSuccess(const QString &text)
{
    if (m_toasts)
        m_toasts->success(text);
}

} // namespace orvala

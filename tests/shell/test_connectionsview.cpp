/*
 * Drives ConnectionsView through its widgets and public methods under GoogleTest, checking form
 * defaults, validation, saving, deletion, default-profile handling, the connection and fiscal
 * tests, and the theme choice. The fixture wires a real AppStore that writes into a temporary
 * directory with an in-memory secret store, and a FakeBridge behind a SessionManager, a command
 * catalogue and a theme manager, then builds the view on a host window. Widgets are found by
 * object name and text is typed with QTest key events. Confirmation prompts go through a recorded
 * callback whose answer each test sets, and bridge calls are recorded so tests can check what the
 * view sent and in which order.
 */
#include "tests/services/fakebridge.h"
#include "ui/services/appstore.h"
#include "ui/services/clientlog.h"
#include "ui/services/commandcatalogue.h"
#include "ui/services/memorysecretstore.h"
#include "ui/services/sessionmanager.h"
#include "ui/shell/connections/connectionsview.h"
#include "ui/shell/connections/profilerules.h"
#include "ui/shell/theme/thememanager.h"
#include "ui/shell/widgets/toasthost.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace orvala;
using namespace orvala::test;

namespace {

// Builds a profile as it would sit in the store: fixed database, user and password, and a server
// that only some tests override. No port and no id are set, so the port shown later is the
// profile's default, and AppStore::addProfile returns the id the tests select by.
ConnectionProfile storedProfile(const QString &nome, const QString &servidor = QStringLiteral("10.0.0.1"))
{
    ConnectionProfile p;
    p.nome = nome;
    p.servidor = servidor;
    p.database = QStringLiteral("cli_empresa_01");
    p.usuario = QStringLiteral("dbuser");
    p.senha = QStringLiteral("segredo");
    return p;
}

// Members are built in declaration order, so the store gets its secret store and file path, the
// session gets the bridge and log, and the catalogue gets the session before any view exists. They
// are destroyed in reverse, so the view goes before the window that is its Qt parent. If the
// window were torn down first, it would delete the view as a child and the unique_ptr would then
// delete it a second time.
class ConnectionsViewTest : public ::testing::Test
{
protected:
    // The ToastHost is parented to the window, so the window owns and deletes it. The size gives
    // the view room to lay out before any visibility checks.
    ConnectionsViewTest()
    {
        window.resize(1200, 900);
        toasts = new ToastHost(&window);
        window.show();
    }

    // Each call replaces any earlier view. Every confirmation question is appended to questions
    // and answered with the current value of answer, so a test can flip answer between steps to
    // decline or accept the next prompt.
    ConnectionsView &open()
    {
        view = std::make_unique<ConnectionsView>(store, session, catalogue, toasts, themes, &window);
        view->setConfirm([this](const QString &question) {
            questions << question;
            return answer;
        });
        view->resize(1100, 850);
        view->show();
        return *view;
    }

    // Uses EXPECT rather than ASSERT because GoogleTest's fatal assertions can only be used in
    // functions returning void. A missing widget is reported with its name and null is returned,
    // which text() and shown() guard against.
    template <typename T = QWidget>
    T *child(const char *name) const
    {
        auto *found = view->findChild<T *>(QLatin1StringView(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // Replaces a field's text as the operator would.
    void type(const char *field, const QString &text)
    {
        // Select-all plus Backspace empties the field through key events. Typing an empty string
        // then leaves it empty, which the validation cases use for required fields. Return
        // finishes editing, which is what makes a port field rewrite its text to the port in use.
        QLineEdit *edit = child<QLineEdit>(field);
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }

    // Every value here passes validation, so a test can break exactly one field afterwards. The
    // password's leading and trailing blanks let later tests check that it is stored and sent
    // untrimmed.
    void fillValidForm(const QString &nome = QStringLiteral("Matriz"))
    {
        type("nomeEdit", nome);
        type("servidorEdit", QStringLiteral("192.168.0.10"));
        type("databaseEdit", QStringLiteral("cli_empresa_01"));
        type("usuarioEdit", QStringLiteral("cli_empresa_01"));
        type("senhaEdit", QStringLiteral(" s3nh@ ")); // a password keeps its blanks
    }

    // The operator leaves the screen and comes back to it.
    void reopen()
    {
        // Hiding and showing again runs whatever the view does when it becomes visible, such as
        // refreshing from the current session state.
        view->hide();
        view->show();
    }

    void connectSession()
    {
        // A fatal assertion here ends only this helper, not the calling test. The caller goes on
        // either way, and its later checks on the session and buttons will fail visibly.
        ASSERT_TRUE(await(session.connectWithAuth(QStringLiteral("srv"), 9090, QStringLiteral("db"),
                                                  QStringLiteral("u"), QStringLiteral("p")))
                        .ok);
        ASSERT_TRUE(session.isConnected());
    }

    QString text(const char *name) const
    {
        auto *label = child<QLabel>(name);
        return label ? label->text() : QString();
    }
    // isVisibleTo is measured against the view, so the answer depends on the widget's own and its
    // ancestors' hidden flags up to the view, not on whether the top-level window is mapped.
    bool shown(const char *name) const
    {
        QWidget *w = child<QWidget>(name);
        return w && w->isVisibleTo(view.get());
    }

    QTemporaryDir dir;
    MemorySecretStore secrets;
    AppStore store{secrets, dir.filePath(AppStore::fileName())};
    FakeBridge bridge;
    ClientLog log;
    SessionManager session{bridge, log};
    CommandCatalogue catalogue{session};
    theme::ThemeManager themes;
    QWidget window;
    ToastHost *toasts = nullptr;
    std::unique_ptr<ConnectionsView> view;
    QStringList questions;
    // Starts as yes, so deletions and leaving a profile go ahead unless a test sets it to false
    // first.
    bool answer = true;
};

} // namespace

TEST_F(ConnectionsViewTest, WithoutProfilesOpensANewProfileWithTheDefaults)
{
    open();
    // With an empty store the form starts as a new profile holding the defaults: server port 9090,
    // database port 5432, NFe environment 2, which matches the homologation radio being checked.
    EXPECT_TRUE(view->isNewProfile());
    EXPECT_EQ(view->form().porta, 9090);
    EXPECT_EQ(view->form().portaDB, 5432);
    EXPECT_EQ(view->form().ambienteNfe, 2);
    EXPECT_EQ(child<QLineEdit>("orvalafiscalUrlEdit")->text(), QStringLiteral("http://127.0.0.1:8001"));
    EXPECT_TRUE(child<QAbstractButton>("ambienteHomologacao")->isChecked());
    EXPECT_EQ(text("formTitle"), QStringLiteral("Nova conexão"));
    EXPECT_EQ(text("profileCount"), QStringLiteral("Conexões (0)"));
    EXPECT_TRUE(shown("profileListEmpty"));
    EXPECT_FALSE(shown("deleteProfileButton"));
    EXPECT_FALSE(shown("setDefaultButton"));
    EXPECT_TRUE(shown("salvarSenhaNote"));
    // The leading space is part of the button's idle caption; the connection test checks that it
    // returns to exactly this text after a run.
    EXPECT_EQ(child<QPushButton>("testConnectionButton")->text(), QStringLiteral(" Testar"));
}

TEST_F(ConnectionsViewTest, OpensOnTheDefaultProfile)
{
    store.addProfile(storedProfile(QStringLiteral("A")));
    const QString b = store.addProfile(storedProfile(QStringLiteral("B")));
    // B is added second but made the default, so opening must select it rather than the first row.
    store.setDefaultProfile(b);
    open();
    EXPECT_EQ(view->selectedId(), b);
    EXPECT_FALSE(view->isNewProfile());
    EXPECT_EQ(text("formTitle"), QStringLiteral("Editar: B"));
    // Row 1 is B. The star marks the default, and the second line is server and port, where the
    // port is 9090 because storedProfile sets none.
    EXPECT_EQ(child<QListWidget>("profileList")->item(1)->text(), QStringLiteral("B  ★\n10.0.0.1:9090"));
}

TEST_F(ConnectionsViewTest, ChecksTheFormInOrderBeforeSavingAndTesting)
{
    struct Case
    {
        const char *field;
        QString typed;
        QString message;
    };
    // Each case breaks one field of an otherwise valid form. An overflowing number, a negative and
    // zero are all rejected as invalid rather than replaced by the default port, unlike the
    // letters in the next test.
    const Case cases[] = {
        {"nomeEdit", QStringLiteral("   "), QStringLiteral("Informe o nome da conexão")},
        {"servidorEdit", QString(), QStringLiteral("Informe o servidor")},
        {"portaEdit", QStringLiteral("0"), QStringLiteral("Porta inválida")},
        {"portaEdit", QStringLiteral("70000"), QStringLiteral("Porta inválida")},
        {"portaEdit", QStringLiteral("-5"), QStringLiteral("Porta inválida")},
        {"portaEdit", QStringLiteral("99999999999999999999999"), QStringLiteral("Porta inválida")},
        {"portaDBEdit", QStringLiteral("65536"),
         QStringLiteral("Porta PostgreSQL inválida (use um número de 1 a 65535)")},
        {"databaseEdit", QString(), QStringLiteral("Informe o Database")},
        {"usuarioEdit", QString(), QStringLiteral("Informe o Usuário do banco")},
        {"senhaEdit", QString(), QStringLiteral("Informe a Senha do banco")},
    };
    open();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message.toStdString() + " / " + c.typed.toStdString());
        // Starting every case from a new profile and a freshly filled form keeps one case's bad
        // value from leaking into the next.
        view->newProfile();
        fillValidForm();
        type(c.field, c.typed);
        const int toastsBefore = int(toasts->texts().size());
        child<QPushButton>("saveProfileButton")->click();
        child<QPushButton>("testConnectionButton")->click();
        // Only toasts raised by this case are compared. Both Save and Test must refuse with the
        // same message, and neither may store a profile or reach the bridge's connect.
        const QStringList shownToasts = toasts->texts().mid(toastsBefore);
        EXPECT_EQ(shownToasts, QStringList({c.message, c.message}));
        EXPECT_TRUE(store.profiles().isEmpty());
        EXPECT_EQ(bridge.count(QStringLiteral("connect")), 0);
    }
}

TEST_F(ConnectionsViewTest, LettersInAPortFieldGiveItsDefaultPort)
{
    open();
    fillValidForm();
    // Text with letters falls back to the field's default: 9090 for the server port and 5432 for
    // the database port, not zero.
    type("portaEdit", QStringLiteral("12ab"));
    type("portaDBEdit", QStringLiteral("x"));
    EXPECT_EQ(view->form().porta, 9090);
    EXPECT_EQ(view->form().portaDB, 5432);
    // Once the field is left it shows the port in use.
    EXPECT_EQ(child<QLineEdit>("portaEdit")->text(), QStringLiteral("9090"));
    type("portaEdit", QStringLiteral("7070"));
    EXPECT_EQ(view->form().porta, 7070);
}

TEST_F(ConnectionsViewTest, SavingAddsThenUpdatesTheSameProfile)
{
    open();
    fillValidForm(QStringLiteral("Matriz"));
    child<QPushButton>("saveProfileButton")->click();
    // The first save adds a profile. The store assigns a non-empty id, keeps the password with its
    // blanks, and makes this sole profile the default.
    ASSERT_EQ(store.profiles().size(), 1);
    const ConnectionProfile saved = store.profiles().first();
    EXPECT_FALSE(saved.id.isEmpty());
    EXPECT_EQ(saved.senha, QStringLiteral(" s3nh@ "));
    EXPECT_EQ(store.defaultProfileId(), saved.id); // the first profile is the default
    EXPECT_EQ(view->selectedId(), saved.id);
    EXPECT_FALSE(view->isNewProfile());
    EXPECT_FALSE(view->hasUnsavedChanges());
    EXPECT_EQ(toasts->texts().last(), QStringLiteral("Conexão \"Matriz\" salva com sucesso"));
    EXPECT_EQ(text("formTitle"), QStringLiteral("Editar: Matriz"));
    EXPECT_TRUE(shown("deleteProfileButton"));
    // The set-default button stays hidden because this profile already is the default.
    EXPECT_FALSE(shown("setDefaultButton")); // it is the default already

    type("nomeEdit", QStringLiteral("Matriz SP"));
    EXPECT_TRUE(view->hasUnsavedChanges());
    // The title shows the stored name, so an unsaved rename does not change it until save() runs.
    EXPECT_EQ(text("formTitle"), QStringLiteral("Editar: Matriz")); // the stored name until saved
    // Saving an existing profile updates it in place: the count stays one and the id is unchanged.
    view->save();
    ASSERT_EQ(store.profiles().size(), 1);
    EXPECT_EQ(store.profiles().first().id, saved.id);
    EXPECT_EQ(store.profiles().first().nome, QStringLiteral("Matriz SP"));
    EXPECT_EQ(text("formTitle"), QStringLiteral("Editar: Matriz SP"));
}

TEST_F(ConnectionsViewTest, APasswordNotKeptIsAskedAgainAfterARestart)
{
    open();
    fillValidForm();
    EXPECT_FALSE(child<QCheckBox>("salvarSenhaCheck")->isChecked());
    view->save();
    // A second AppStore over the same file and the same secret store stands for a restart. With
    // the keep-password box left unchecked, the restored password is empty.
    AppStore restarted(secrets, store.filePath());
    await(restarted.restore());
    ASSERT_EQ(restarted.profiles().size(), 1);
    EXPECT_TRUE(restarted.profiles().first().senha.isEmpty());
}

TEST_F(ConnectionsViewTest, SaysBesideTheToggleWhenTheSecretStoreCannotKeepThePassword)
{
    // Marks the secret store as unable to keep anything, so asking to keep the password must be
    // undone after the save.
    secrets.setAvailable(false);
    open();
    fillValidForm();
    child<QCheckBox>("salvarSenhaCheck")->click();
    // Checking the box hides the note shown beside an unchecked toggle.
    EXPECT_FALSE(shown("salvarSenhaNote"));
    view->save();
    ASSERT_TRUE(spinUntil([&] { return shown("senhaNotSavedNotice"); }));
    EXPECT_TRUE(text("senhaNotSavedNotice").contains(QStringLiteral("não foi salva")));
    // After the failed keep, the toggle, the form and the stored profile all say the password is
    // not kept. Since form and store agree, nothing counts as unsaved.
    EXPECT_FALSE(child<QCheckBox>("salvarSenhaCheck")->isChecked());
    EXPECT_FALSE(view->form().salvarSenha);
    EXPECT_FALSE(view->hasUnsavedChanges());
    EXPECT_FALSE(store.profiles().first().salvarSenha);
}

TEST_F(ConnectionsViewTest, LeavingUnsavedChangesAsksFirst)
{
    const QString a = store.addProfile(storedProfile(QStringLiteral("A")));
    const QString b = store.addProfile(storedProfile(QStringLiteral("B"), QStringLiteral("10.0.0.2")));
    open();
    ASSERT_EQ(view->selectedId(), a);

    // Without changes nothing is asked.
    view->selectProfile(b);
    view->selectProfile(a);
    EXPECT_TRUE(questions.isEmpty());

    type("nomeEdit", QStringLiteral("A editada"));
    answer = false;
    // Changing the list row is the operator's path. Declining the prompt keeps A selected with its
    // edit, and puts the row back to 0.
    child<QListWidget>("profileList")->setCurrentRow(1); // the operator picks B
    ASSERT_TRUE(spinUntil([&] { return !questions.isEmpty(); }));
    EXPECT_EQ(questions, QStringList{QStringLiteral("Existem alterações não salvas. Deseja continuar?")});
    EXPECT_EQ(view->selectedId(), a);
    EXPECT_EQ(view->form().nome, QStringLiteral("A editada"));
    EXPECT_EQ(child<QListWidget>("profileList")->currentRow(), 0);
    // The New button asks the same question. Declining again, the second question, leaves the
    // edited A in place.
    child<QPushButton>("newProfileButton")->click();
    EXPECT_EQ(questions.size(), 2);
    EXPECT_FALSE(view->isNewProfile());

    answer = true;
    // Accepting drops the edits and loads B. A in the store still has its old name, since leaving
    // never saves.
    view->selectProfile(b);
    EXPECT_EQ(questions.size(), 3);
    EXPECT_EQ(view->selectedId(), b);
    EXPECT_EQ(view->form().servidor, QStringLiteral("10.0.0.2"));
    EXPECT_FALSE(view->hasUnsavedChanges());
    EXPECT_EQ(store.profile(a)->nome, QStringLiteral("A")); // nothing saved on the way
}

TEST_F(ConnectionsViewTest, DefaultAndDeleteFollowTheStoreRules)
{
    const QString a = store.addProfile(storedProfile(QStringLiteral("A")));
    const QString b = store.addProfile(storedProfile(QStringLiteral("B")));
    open();
    view->selectProfile(b);
    // B is not the default yet, so the button is offered; after the click it hides again.
    EXPECT_TRUE(shown("setDefaultButton"));
    child<QPushButton>("setDefaultButton")->click();
    EXPECT_EQ(store.defaultProfileId(), b);
    EXPECT_EQ(toasts->texts().last(), QStringLiteral("\"B\" definida como conexão padrão"));
    EXPECT_FALSE(shown("setDefaultButton"));

    // Declining the delete prompt must leave both profiles in the store.
    answer = false;
    child<QPushButton>("deleteProfileButton")->click();
    EXPECT_EQ(questions.last(), QStringLiteral("Deseja realmente excluir a conexão \"B\"?"));
    EXPECT_EQ(store.profiles().size(), 2);

    answer = true;
    view->deleteSelected();
    ASSERT_EQ(store.profiles().size(), 1);
    // Deleting the default B moves the default to A, the first profile left, and selects it.
    EXPECT_EQ(store.defaultProfileId(), a); // the default moves to the first left
    EXPECT_EQ(view->selectedId(), a);
    EXPECT_EQ(toasts->texts().last(), QStringLiteral("Conexão excluída"));

    // Deleting the last profile empties the default id and resets the form to a
    // default-constructed profile in new-profile mode.
    view->deleteSelected();
    EXPECT_TRUE(store.profiles().isEmpty());
    EXPECT_TRUE(store.defaultProfileId().isEmpty());
    EXPECT_TRUE(view->isNewProfile());
    EXPECT_EQ(view->form(), ConnectionProfile());
    EXPECT_FALSE(shown("deleteProfileButton"));
}

TEST_F(ConnectionsViewTest, DeletingWhileEditingKeepsTheEditsAsANewProfileWhenTheOperatorSaysSo)
{
    store.addProfile(storedProfile(QStringLiteral("A")));
    // This second profile has an empty name, so the delete prompt uses a generic phrase in place
    // of the name.
    store.addProfile(storedProfile(QString()));
    open();
    view->selectProfile(store.profiles().at(1).id);
    type("servidorEdit", QStringLiteral("10.9.9.9"));
    answer = true;
    // The first question, the deletion, gets yes; the second, about dropping the unsaved edit,
    // gets no. The view then keeps the edited fields as a new, unsaved profile.
    view->setConfirm([this](const QString &question) {
        questions << question;
        return questions.size() == 1; // yes to the deletion, no to dropping the edits
    });
    view->deleteSelected();
    EXPECT_EQ(questions.first(), QStringLiteral("Deseja realmente excluir a conexão esta conexão?"));
    EXPECT_EQ(store.profiles().size(), 1);
    EXPECT_TRUE(view->isNewProfile());
    EXPECT_EQ(view->form().servidor, QStringLiteral("10.9.9.9"));
    type("nomeEdit", QStringLiteral("Recriada"));
    // Saving that new profile adds a second entry carrying the edited server, instead of reviving
    // the deleted one.
    view->save();
    EXPECT_EQ(store.profiles().size(), 2);
    EXPECT_EQ(store.profiles().last().servidor, QStringLiteral("10.9.9.9"));
}

// A working connection test keeps its session, so "Testar API" is enabled
// right after it and runs through it; a failed one says why and leaves the
// fiscal test disabled with the reason in its tooltip.
TEST_F(ConnectionsViewTest, AfterTheConnectionTestTheFiscalTestFollowsTheSession)
{
    struct Case
    {
        FakeBridge::ConnectHandler answer;
        bool ok;
        QString text;
    };
    // Case 1 returns a token and succeeds. Case 2 returns an empty token, which counts as failure
    // with its own message. Case 3 passes the bridge's error text straight to the result label.
    const Case cases[] = {
        {[](const BridgeCall &) { return Result<QString>::success(QStringLiteral("tok")); }, true,
         QStringLiteral("Conexão estabelecida com sucesso!")},
        {[](const BridgeCall &) { return Result<QString>::success(QString()); }, false,
         QStringLiteral("Servidor não retornou token")},
        {[](const BridgeCall &) { return Result<QString>::failure(QStringLiteral("Conexão recusada")); }, false,
         QStringLiteral("Conexão recusada")},
    };
    open();
    fillValidForm();
    // A non-default database port and the production environment make the connect arguments
    // checkable below: 6543 and NFe environment 1.
    type("portaDBEdit", QStringLiteral("6543"));
    child<QPushButton>("ambienteProducao")->click();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // Each case first opens a working session with its own login token, so the test always
        // starts from a connected session. The call log is cleared afterwards so only the test's
        // calls are inspected.
        bridge.onConnect = [](const BridgeCall &) { return Result<QString>::success(QStringLiteral("login")); };
        connectSession();
        EXPECT_TRUE(child<QPushButton>("testFiscalButton")->isEnabled()); // the screen follows the session
        bridge.calls.clear();
        bridge.onConnect = c.answer;

        // The result is polled with spinUntil rather than checked at once after the click.
        child<QPushButton>("testConnectionButton")->click();
        ASSERT_TRUE(spinUntil([&] { return shown("connectionTestResult"); }));
        EXPECT_EQ(text("connectionTestResult"), c.text);
        EXPECT_EQ(child<QLabel>("connectionTestResult")->property("ok").toBool(), c.ok);
        EXPECT_EQ(session.isConnected(), c.ok);
        EXPECT_EQ(child<QPushButton>("testConnectionButton")->text(), QStringLiteral(" Testar"));
        EXPECT_EQ(child<QPushButton>("testFiscalButton")->isEnabled(), c.ok);
        EXPECT_EQ(child<QPushButton>("testFiscalButton")->toolTip(),
                  c.ok ? QStringLiteral("Testar comunicação via OrvalaServer")
                       : QStringLiteral("Conecte ao OrvalaServer primeiro"));
        // The offline hint next to the fiscal address shows exactly when the test left no session.
        EXPECT_EQ(shown("fiscalUrlHintOffline"), !c.ok);
        ASSERT_GE(bridge.calls.size(), 2);
        // The test first drops the existing session, then connects with the form's values. The
        // database server falls back to the main host because the form leaves it empty.
        EXPECT_EQ(bridge.calls.at(0).kind, QStringLiteral("disconnect"));
        const ConnectArgs &args = bridge.calls.at(1).connect;
        EXPECT_EQ(args.host, QStringLiteral("192.168.0.10"));
        EXPECT_EQ(args.servidorDb, QStringLiteral("192.168.0.10")); // the server's host when none is given
        EXPECT_EQ(args.portaDb, 6543);
        EXPECT_EQ(args.ambienteNfe, 1);
        EXPECT_EQ(args.password, QStringLiteral(" s3nh@ "));
        // When the server answers without a token, the session it opened is dropped too, giving
        // two disconnects. A refused connection and a success give one.
        EXPECT_EQ(bridge.count(QStringLiteral("disconnect")), c.text.startsWith(u"Servidor") ? 2 : 1);

        if (c.ok) {
            // The fiscal test runs through the test's session and says its
            // result; its button comes back.
            bridge.onSend = [](const BridgeCall &) {
                return Result<QJsonValue>::success(envelope(QStringLiteral("success")));
            };
            child<QPushButton>("testFiscalButton")->click();
            ASSERT_TRUE(spinUntil([&] { return shown("fiscalResult"); }));
            // The fiscal request carries the token returned by the connection test, showing it
            // runs through that session.
            EXPECT_EQ(bridge.callsOf(QStringLiteral("send"), QStringLiteral("fiscal.testar")).last().token,
                      QStringLiteral("tok"));
            EXPECT_TRUE(child<QPushButton>("testFiscalButton")->isEnabled());
            EXPECT_EQ(child<QPushButton>("testFiscalButton")->text(), QStringLiteral("Testar API"));
        }

        // Editing clears the result.
        type("nomeEdit", QStringLiteral("Matriz"));
        EXPECT_FALSE(shown("connectionTestResult"));
    }
}

TEST_F(ConnectionsViewTest, AStoreFileThatCannotBeWrittenIsReportedAndTheFormKept)
{
    open();
    fillValidForm(QStringLiteral("Matriz"));
    // A plain file where the store's folder should be: the write fails.
    const QString folder = dir.path();
    // The temporary directory is moved aside and a plain file is created at its old path. Writing
    // the store file inside that path must then fail.
    ASSERT_TRUE(QDir().rename(folder, folder + QStringLiteral("-fora")));
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    child<QPushButton>("saveProfileButton")->click();
    const QString toast = toasts->texts().last();
    // The failure toast starts with the profile's name and the store's reason. Only this prefix is
    // compared because the message goes on with the file path.
    EXPECT_TRUE(toast.startsWith(QStringLiteral("Conexão \"Matriz\" não foi salva. Não foi possível salvar as "
                                                "configurações em")))
        << toast.toStdString();
    EXPECT_FALSE(toasts->texts().contains(QStringLiteral("Conexão \"Matriz\" salva com sucesso")));
    // On failure the form, password included, is left as typed and still counts as unsaved, so the
    // operator can save again.
    EXPECT_TRUE(view->hasUnsavedChanges());
    EXPECT_EQ(child<QLineEdit>("nomeEdit")->text(), QStringLiteral("Matriz"));
    EXPECT_EQ(child<QLineEdit>("senhaEdit")->text(), QStringLiteral(" s3nh@ "));

    // Once the file can be written, saving again stores the same profile.
    ASSERT_TRUE(QFile::remove(folder));
    ASSERT_TRUE(QDir().rename(folder + QStringLiteral("-fora"), folder));
    child<QPushButton>("saveProfileButton")->click();
    EXPECT_EQ(toasts->texts().last(), QStringLiteral("Conexão \"Matriz\" salva com sucesso"));
    EXPECT_FALSE(view->hasUnsavedChanges());
    AppStore restarted(secrets, store.filePath());
    await(restarted.restore());
    ASSERT_EQ(restarted.profiles().size(), 1);
    EXPECT_EQ(restarted.profiles().first().nome, QStringLiteral("Matriz"));
}

TEST_F(ConnectionsViewTest, FiscalTestCountsOnlySuccess)
{
    struct Case
    {
        Result<QJsonValue> answer;
        bool ok;
        QString result;
        QString toast;
    };
    // Only status "success" counts as ok. With data, the message is followed by version and
    // latency, for example "2.1.0" and 35 giving "Pong\nVersão: 2.1.0 · 35ms". Status "ok" fails
    // and shows its own message, status "error" without one shows a fallback, and a transport
    // failure shows its error with a different toast.
    const Case cases[] = {
        {Result<QJsonValue>::success(envelope(
             QStringLiteral("success"),
             QJsonObject{{QStringLiteral("api_versao"), QStringLiteral("2.1.0")}, {QStringLiteral("latencia_ms"), 35}},
             QStringLiteral("Pong"))),
         true, QStringLiteral("Pong\nVersão: 2.1.0 · 35ms"), QStringLiteral("OrvalaFiscal online!")},
        {Result<QJsonValue>::success(envelope(QStringLiteral("success"))), true,
         QStringLiteral("API OrvalaFiscal respondeu com sucesso"), QStringLiteral("OrvalaFiscal online!")},
        {Result<QJsonValue>::success(envelope(QStringLiteral("ok"), QJsonObject(), QStringLiteral("Timeout"))), false,
         QStringLiteral("Timeout"), QStringLiteral("OrvalaFiscal indisponível")},
        {Result<QJsonValue>::success(envelope(QStringLiteral("error"))), false,
         QStringLiteral("OrvalaFiscal não respondeu"), QStringLiteral("OrvalaFiscal indisponível")},
        {Result<QJsonValue>::failure(QStringLiteral("Sem resposta do servidor")), false,
         QStringLiteral("Sem resposta do servidor"), QStringLiteral("Erro ao testar API")},
    };
    open();
    // Before any session the fiscal test is disabled and the offline hint is shown.
    EXPECT_FALSE(child<QPushButton>("testFiscalButton")->isEnabled());
    EXPECT_TRUE(shown("fiscalUrlHintOffline"));
    connectSession();
    reopen();
    EXPECT_TRUE(child<QPushButton>("testFiscalButton")->isEnabled());
    EXPECT_FALSE(shown("fiscalUrlHintOffline"));
    EXPECT_EQ(child<QPushButton>("testFiscalButton")->toolTip(), QStringLiteral("Testar comunicação via OrvalaServer"));
    // The surrounding blanks are trimmed before sending, as the check after the loop shows.
    type("orvalafiscalUrlEdit", QStringLiteral("  http://10.0.0.5:8001  "));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.result.toStdString());
        // The handler captures the case by reference, which stays valid because each click's
        // result is awaited within the same loop pass.
        bridge.onSend = [&c](const BridgeCall &) { return c.answer; };
        child<QPushButton>("testFiscalButton")->click();
        ASSERT_TRUE(spinUntil([&] { return shown("fiscalResult"); }));
        EXPECT_EQ(text("fiscalResult"), c.result);
        EXPECT_EQ(child<QLabel>("fiscalResult")->property("ok").toBool(), c.ok);
        EXPECT_EQ(toasts->texts().last(), c.toast);
        // No fiscal outcome, failure or transport error, may disconnect the session.
        EXPECT_TRUE(session.isConnected()); // a failed test leaves the session as it was
    }
    const BridgeCall sent = bridge.callsOf(QStringLiteral("send"), QStringLiteral("fiscal.testar")).last();
    EXPECT_EQ(obj(sent.params.toUtf8()).value(QStringLiteral("orvalafiscal_url")).toString(),
              QStringLiteral("http://10.0.0.5:8001"));

    // An empty address tests the default one.
    type("orvalafiscalUrlEdit", QString());
    // Cleared address: the request sent on this click carries the same default address shown on a
    // new profile's form. The last recorded call is read right after the click, without waiting.
    child<QPushButton>("testFiscalButton")->click();
    const BridgeCall again = bridge.callsOf(QStringLiteral("send"), QStringLiteral("fiscal.testar")).last();
    EXPECT_EQ(obj(again.params.toUtf8()).value(QStringLiteral("orvalafiscal_url")).toString(),
              QStringLiteral("http://127.0.0.1:8001"));
}

TEST_F(ConnectionsViewTest, AThemeCardStoresTheChoiceAndTheMarkFollowsTheStore)
{
    open();
    // Dark is the theme marked when the store holds no other choice.
    EXPECT_TRUE(child<QAbstractButton>("themeCard_dark")->isChecked());
    child<QAbstractButton>("themeCard_light")->click();
    EXPECT_EQ(store.theme(), QStringLiteral("light"));
    EXPECT_TRUE(child<QAbstractButton>("themeCard_light")->isChecked());
    EXPECT_FALSE(child<QAbstractButton>("themeCard_dark")->isChecked());
    // Changing the theme in the store directly still moves the mark, so the cards follow the store
    // rather than only their own clicks.
    store.setTheme(QStringLiteral("slate"));
    EXPECT_TRUE(child<QAbstractButton>("themeCard_slate")->isChecked());
    EXPECT_FALSE(child<QAbstractButton>("themeCard_light")->isChecked());
    EXPECT_FALSE(view->hasUnsavedChanges()); // the theme is no part of the profile
}

TEST(ProfileRules, PortsAreWholeNumbersOrTheDefault)
{
    using connections::portFromText;
    // Surrounding blanks are trimmed, while empty, non-numeric and fractional text give the
    // fallback passed in.
    EXPECT_EQ(portFromText(QStringLiteral("8080"), 9090), 8080);
    EXPECT_EQ(portFromText(QStringLiteral(" 8080 "), 9090), 8080);
    EXPECT_EQ(portFromText(QString(), 9090), 9090);
    EXPECT_EQ(portFromText(QStringLiteral("abc"), 5432), 5432);
    EXPECT_EQ(portFromText(QStringLiteral("80.5"), 9090), 9090);
    // Zero parses as zero rather than the fallback, which is why a typed "0" reaches validation
    // and is rejected. Valid ports run from 1 to 65535 inclusive.
    EXPECT_EQ(portFromText(QStringLiteral("0"), 9090), 0);
    EXPECT_FALSE(connections::isValidPort(0));
    EXPECT_TRUE(connections::isValidPort(1));
    EXPECT_TRUE(connections::isValidPort(65535));
    EXPECT_FALSE(connections::isValidPort(65536));
}

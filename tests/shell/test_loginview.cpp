/*
 * Tests LoginView inside a ShellFixture whose fake bridge records connect and send calls and
 * answers them from preset replies. Each test adds connection profiles to the store, shows the
 * view, and spins the event loop until the body, company cards or store reach the expected state.
 * Together they cover the empty, password-prompt, error and connected bodies, and how connection
 * and login inputs are checked, trimmed or sent as typed. They also cover what a successful or
 * refused login leaves in store and session, how a late answer stays with its profile, how
 * ampersands are escaped, and the connections shortcut.
 */
#include "tests/shell/shellfixture.h"
#include "ui/shell/login/loginview.h"

#include <QCheckBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace orvala;
using namespace orvala::test;

namespace {

// Two companies for auth.listarEmpresas. The first has a trade name and a 14-digit cnpj that the
// cards format. The second has no trade name, markup in its name, and a cnpj too short to format.
QJsonArray companies()
{
    return QJsonArray{
        QJsonObject{{QStringLiteral("cod"), 1},
                    {QStringLiteral("nome"), QStringLiteral("Sol Comércio Ltda")},
                    {QStringLiteral("fantazia"), QStringLiteral("Mercado Sol")},
                    {QStringLiteral("cnpj"), QStringLiteral("11222333000181")}},
        QJsonObject{{QStringLiteral("cod"), 2},
                    {QStringLiteral("nome"), QStringLiteral("<b>Lua</b> Ltda")},
                    {QStringLiteral("fantazia"), QString()},
                    {QStringLiteral("cnpj"), QStringLiteral("123")}},
    };
}

// Presets the company list for every test; tests add profiles and other answers before calling
// show.
struct LoginFixture : ShellFixture
{
    LoginFixture()
    {
        answer(QStringLiteral("auth.listarEmpresas"), QJsonObject{{QStringLiteral("items"), companies()}});
    }

    // The host is shown before the view is created on it, and the short spin lets the view process
    // its startup events before the test inspects it.
    LoginView &show()
    {
        host.show();
        view = std::make_unique<LoginView>(context(), &host);
        view->show();
        spinFor(20);
        return *view;
    }
    // Looks up a child of the view by object name; returns null if no child of that type has the
    // name.
    template <typename T>
    T *find(const char *name)
    {
        return view->findChild<T *>(QLatin1StringView(name));
    }

    std::unique_ptr<LoginView> view;
};

} // namespace

TEST(LoginView, WithoutProfilesShowsTheEmptyStateAndLeadsToTheConnections)
{
    LoginFixture f;
    LoginView &view = f.show();
    EXPECT_EQ(view.body(), LoginView::Body::NoProfiles);
    // With no stored profile, no connection is attempted at all.
    EXPECT_EQ(f.bridge.count(QStringLiteral("connect")), 0);
    QSignalSpy connections(&view, &LoginView::connectionsRequested);
    f.find<QPushButton>("configureConnectionButton")->click();
    EXPECT_EQ(connections.count(), 1);
}

TEST(LoginView, ConnectsWithTheFirstProfileAndPreselectsTheRememberedCompany)
{
    LoginFixture f;
    ConnectionProfile p = f.profile(QStringLiteral("Matriz"), QStringLiteral("  segredo  "));
    p.portaDB = 0;
    f.store.addProfile(f.profile(QStringLiteral("Primeiro")));
    f.store.addProfile(p);
    f.store.setLastLogin(QStringLiteral("ana"), 2);
    LoginView &view = f.show();
    // Connected alone is not enough, since the company list arrives after the connection, so the
    // spin also waits for it.
    ASSERT_TRUE(spinUntil([&] { return view.body() == LoginView::Body::Connected && !view.companies().isEmpty(); }));
    const BridgeCall connect = f.bridge.callsOf(QStringLiteral("connect")).first();
    EXPECT_EQ(connect.connect.host, QStringLiteral("srv.local"));
    EXPECT_EQ(connect.connect.servidorDb, QStringLiteral("srv.local")); // the server's host when empty
    EXPECT_EQ(connect.connect.password, QStringLiteral("segredo"));
    // The company with the remembered cod 2 is preselected, and the remembered user fills the user
    // field with the remember toggle on.
    EXPECT_EQ(view.selectedCompany().value(QStringLiteral("cod")).toInt(), 2);
    EXPECT_EQ(f.find<QLineEdit>("userField")->text(), QStringLiteral("ana"));
    EXPECT_TRUE(f.find<QCheckBox>("rememberToggle")->isChecked());
    // The first card shows the trade name over the cnpj formatted as 11.222.333/0001-81. The
    // preselected card begins with a dot marker, falls back to the legal name without rendering
    // its markup, and shows the short cnpj unchanged.
    EXPECT_EQ(f.find<QPushButton>("companyCard_0")->text(), QStringLiteral("Mercado Sol\n11.222.333/0001-81"));
    EXPECT_EQ(f.find<QPushButton>("companyCard_1")->text(), QStringLiteral("● <b>Lua</b> Ltda\n123"));
    EXPECT_EQ(f.find<QPushButton>("statusStrip")->text(), QStringLiteral("Primeiro — Conectado"));
    // The database token goes to the session manager and the store.
    EXPECT_EQ(f.session.getToken(), QStringLiteral("conn-token-1"));
    EXPECT_EQ(f.store.dbToken(), QStringLiteral("conn-token-1"));
}

TEST(LoginView, AProfileWithoutPasswordAsksForIt)
{
    LoginFixture f;
    f.store.addProfile(f.profile(QStringLiteral("Sem senha"), QString()));
    LoginView &view = f.show();
    EXPECT_EQ(view.body(), LoginView::Body::DbPassword);
    EXPECT_EQ(f.find<QLabel>("dbPasswordLabel")->text(), QStringLiteral("Senha do banco (orvala)"));
    // An empty database password is refused with a toast before any connect call is made.
    f.find<QLineEdit>("dbPasswordField")->setText(QString());
    f.find<QPushButton>("dbPasswordConnectButton")->click();
    EXPECT_EQ(f.toasts->texts(), QStringList{QStringLiteral("Informe a senha do banco de dados")});
    EXPECT_EQ(f.bridge.count(QStringLiteral("connect")), 0);
    f.find<QLineEdit>("dbPasswordField")->setText(QStringLiteral(" digitada "));
    f.find<QPushButton>("dbPasswordConnectButton")->click();
    ASSERT_TRUE(spinUntil([&] { return view.body() == LoginView::Body::Connected; }));
    // The typed database password keeps its surrounding spaces, and the field is cleared once
    // connected.
    EXPECT_EQ(f.bridge.callsOf(QStringLiteral("connect")).first().connect.password, QStringLiteral(" digitada "));
    EXPECT_TRUE(f.find<QLineEdit>("dbPasswordField")->text().isEmpty());
}

TEST(LoginView, AFailedConnectionShowsItsTextAndRetries)
{
    LoginFixture f;
    f.store.addProfile(f.profile(QStringLiteral("Matriz")));
    // Every connect fails with this text until the handler is swapped, and the error body must
    // show it verbatim.
    f.bridge.onConnect = [](const BridgeCall &) {
        return Result<QString>::failure(
            QStringLiteral("Erro ao conectar em srv.local:9090: Connection refused (os error 111)"));
    };
    LoginView &view = f.show();
    ASSERT_TRUE(spinUntil([&] { return view.body() == LoginView::Body::Error; }));
    EXPECT_EQ(f.find<QLabel>("errorText")->text(),
              QStringLiteral("Erro ao conectar em srv.local:9090: Connection refused (os error 111)"));
    EXPECT_EQ(f.find<QPushButton>("statusStrip")->text(), QStringLiteral("Matriz — Erro"));
    // Swapping the handler before pressing retry makes the second connect succeed.
    f.bridge.onConnect = [](const BridgeCall &) { return Result<QString>::success(QStringLiteral("t2")); };
    f.find<QPushButton>("retryButton")->click();
    ASSERT_TRUE(spinUntil([&] { return view.body() == LoginView::Body::Connected; }));
}

TEST(LoginView, LoginValidatesStoresTheSessionAndTheRememberedLogin)
{
    LoginFixture f;
    f.store.addProfile(f.profile(QStringLiteral("Matriz")));
    const QJsonObject usuario{{QStringLiteral("cod"), 7},
                              {QStringLiteral("nome"), QStringLiteral("Ana")},
                              {QStringLiteral("login"), QStringLiteral("ana")}};
    f.answer(QStringLiteral("auth.login"),
             QJsonObject{{QStringLiteral("token"), QStringLiteral("erp-token")}, {QStringLiteral("usuario"), usuario}});
    f.answer(QStringLiteral("parametros.obter"), QJsonObject{{QStringLiteral("casas_decimais"), 2}});
    LoginView &view = f.show();
    ASSERT_TRUE(spinUntil([&] { return !view.companies().isEmpty(); }));

    struct Step
    {
        QString user, password, toast;
    };
    // A user of only spaces counts as empty, so the user is trimmed before the check, and an empty
    // password is refused too. Neither attempt may send auth.login.
    const Step steps[] = {{QStringLiteral("  "), QStringLiteral("x"), QStringLiteral("Informe o usuário")},
                          {QStringLiteral("ana"), QString(), QStringLiteral("Informe a senha")}};
    for (const Step &s : steps) {
        f.find<QLineEdit>("userField")->setText(s.user);
        f.find<QLineEdit>("passwordField")->setText(s.password);
        f.find<QPushButton>("enterButton")->click();
        EXPECT_TRUE(f.toasts->texts().contains(s.toast)) << s.toast.toStdString();
    }
    EXPECT_EQ(f.bridge.count(QStringLiteral("send"), QStringLiteral("auth.login")), 0);

    f.find<QLineEdit>("userField")->setText(QStringLiteral(" ana "));
    f.find<QLineEdit>("passwordField")->setText(QStringLiteral(" s3nha "));
    // Unchecking remember makes the successful login clear the stored last login and last company.
    f.find<QCheckBox>("rememberToggle")->setChecked(false);
    f.find<QPushButton>("enterButton")->click();
    // The wait covers both the session and the parametros.obter answer preset above.
    ASSERT_TRUE(spinUntil([&] { return f.store.isAuthenticated() && f.store.parametros().isObject(); }));
    const QJsonObject sent =
        ShellFixture::params(f.bridge.callsOf(QStringLiteral("send"), QStringLiteral("auth.login")).first());
    // The login is sent trimmed and the password as typed. empresa_cod is the first card's cod,
    // since no company was remembered.
    EXPECT_EQ(sent, (QJsonObject{{QStringLiteral("login"), QStringLiteral("ana")},
                                 {QStringLiteral("senha"), QStringLiteral(" s3nha ")},
                                 {QStringLiteral("empresa_cod"), 1}}));
    EXPECT_EQ(f.session.getToken(), QStringLiteral("erp-token"));
    EXPECT_EQ(f.store.erpToken(), QStringLiteral("erp-token"));
    // No company in the answer: the chosen card is stored.
    EXPECT_EQ(f.store.empresa().toObject().value(QStringLiteral("fantazia")).toString(), QStringLiteral("Mercado Sol"));
    EXPECT_EQ(f.store.lastLogin(), QString());
    EXPECT_EQ(f.store.lastEmpresaCod().toInt(), 0);
    ASSERT_TRUE(spinUntil([&] { return f.toasts->texts().contains(QStringLiteral("Bem-vindo, Ana!")); }));
}

TEST(LoginView, RefusedOrIncompleteLoginsLeaveTheStoreAlone)
{
    struct Case
    {
        QJsonValue answer;
        QString toast;
    };
    // Five answers that must not authenticate: an error without message, which falls back to a
    // default toast, and an error with a message, which shows it. The rest are an ok without data,
    // data without a token, and a token without usuario.
    const Case cases[] = {
        {envelope(QStringLiteral("erro"), QJsonObject(), QString()), QStringLiteral("Usuário ou senha inválidos")},
        {envelope(QStringLiteral("erro"), QJsonObject(), QStringLiteral("Usuário bloqueado")),
         QStringLiteral("Usuário bloqueado")},
        {QJsonObject{{QStringLiteral("status"), QStringLiteral("ok")}},
         QStringLiteral("Servidor não retornou dados de sessão")},
        {envelope(QStringLiteral("ok"), QJsonObject{{QStringLiteral("usuario"), QJsonObject()}}),
         QStringLiteral("Servidor não retornou token de sessão")},
        {envelope(QStringLiteral("success"), QJsonObject{{QStringLiteral("token"), QStringLiteral("t")}}),
         QStringLiteral("Servidor não retornou dados do usuário")},
    };
    for (const Case &c : cases) {
        // A fresh fixture per case keeps one case's store from leaking into the next.
        LoginFixture f;
        f.store.addProfile(f.profile(QStringLiteral("Matriz")));
        f.answerRaw(QStringLiteral("auth.login"), c.answer);
        LoginView &view = f.show();
        ASSERT_TRUE(spinUntil([&] { return !view.companies().isEmpty(); }));
        f.find<QLineEdit>("userField")->setText(QStringLiteral("ana"));
        f.find<QLineEdit>("passwordField")->setText(QStringLiteral("x"));
        f.find<QPushButton>("enterButton")->click();
        ASSERT_TRUE(spinUntil([&] { return f.toasts->texts().contains(c.toast); })) << c.toast.toStdString();
        EXPECT_FALSE(f.store.isAuthenticated());
        // After the refusal the typed user is kept and the enter button is usable again, so the
        // operator can retry at once.
        EXPECT_EQ(f.find<QLineEdit>("userField")->text(), QStringLiteral("ana"));
        EXPECT_TRUE(f.find<QPushButton>("enterButton")->isEnabled());
    }
}

namespace {

// The text Qt draws for a button or menu text: "&&" is one "&", and a single
// "&" marks the next character as the keyboard shortcut and is not drawn.
QString drawnText(const QString &text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A trailing lone & has no following character and is kept as drawn; for example, "R&&&&S"
        // yields "R&&S".
        if (text.at(i) == u'&' && i + 1 < text.size())
            ++i;
        out += text.at(i);
    }
    return out;
}

} // namespace

TEST(LoginView, ALateLoginAnswerBelongsToTheProfileItWasSentFor)
{
    LoginFixture f;
    f.store.addProfile(f.profile(QStringLiteral("Matriz")));
    f.store.addProfile(f.profile(QStringLiteral("Filial")));
    LoginView &view = f.show();
    ASSERT_TRUE(spinUntil([&] { return !view.companies().isEmpty(); }));
    // With sends deferred, auth.login stays in pending until fulfil answers it, keeping the view
    // in its logging-in state.
    f.bridge.deferSends = true;
    f.find<QLineEdit>("userField")->setText(QStringLiteral("ana"));
    f.find<QLineEdit>("passwordField")->setText(QStringLiteral("x"));
    f.find<QPushButton>("enterButton")->click();
    ASSERT_EQ(f.bridge.pending.size(), 1);
    EXPECT_EQ(f.find<QPushButton>("enterButton")->text(), QStringLiteral(" Entrando..."));

    // The operator tries to switch to the other profile meanwhile.
    auto *strip = f.find<QPushButton>("statusStrip");
    // The status strip is disabled while logging in. If a click still opened the profile menu, the
    // timer below would pick the last profile and a second connect would follow.
    EXPECT_FALSE(strip->isEnabled());
    bool menuShown = false;
    QTimer::singleShot(50, &view, [&] {
        auto *menu = view.findChild<QMenu *>(QStringLiteral("profileMenu"));
        menuShown = menu != nullptr;
        if (menu) {
            menu->actions().last()->trigger();
            menu->close();
        }
    });
    strip->click();
    spinFor(100);
    EXPECT_FALSE(menuShown);
    // Only the startup connect happened, so the active profile did not change.
    EXPECT_EQ(f.bridge.count(QStringLiteral("connect")), 1);

    const QJsonObject usuario{{QStringLiteral("nome"), QStringLiteral("Ana")}};
    fulfil(f.bridge.pending.at(0),
           Result<QJsonValue>::success(
               envelope(QStringLiteral("ok"), QJsonObject{{QStringLiteral("token"), QStringLiteral("erp")},
                                                          {QStringLiteral("usuario"), usuario}})));
    ASSERT_TRUE(spinUntil([&] { return f.store.isAuthenticated(); }));
    // The late answer is applied to the profile it was sent for, the first one, and its token
    // reaches the session.
    EXPECT_EQ(view.selectedProfileId(), f.store.profiles().first().id);
    EXPECT_EQ(f.session.getToken(), QStringLiteral("erp"));
}

TEST(LoginView, PasswordsAreSentExactlyAsTyped)
{
    LoginFixture f;
    f.store.addProfile(f.profile(QStringLiteral("Sem senha"), QString()));
    f.answer(QStringLiteral("auth.login"),
             QJsonObject{{QStringLiteral("token"), QStringLiteral("erp")},
                         {QStringLiteral("usuario"), QJsonObject{{QStringLiteral("nome"), QStringLiteral("Ana")}}}});
    LoginView &view = f.show();
    // This profile has no stored password, so the database password is typed into the prompt with
    // spaces around it.
    f.find<QLineEdit>("dbPasswordField")->setText(QStringLiteral("  banco com espaços "));
    f.find<QPushButton>("dbPasswordConnectButton")->click();
    ASSERT_TRUE(spinUntil([&] { return !view.companies().isEmpty(); }));
    f.find<QLineEdit>("userField")->setText(QStringLiteral("  ana  "));
    f.find<QLineEdit>("passwordField")->setText(QStringLiteral(" s3nha\t "));
    f.find<QPushButton>("enterButton")->click();
    ASSERT_TRUE(spinUntil([&] { return f.store.isAuthenticated(); }));

    EXPECT_EQ(f.bridge.callsOf(QStringLiteral("connect")).first().connect.password,
              QStringLiteral("  banco com espaços "));
    const QJsonObject sent =
        ShellFixture::params(f.bridge.callsOf(QStringLiteral("send"), QStringLiteral("auth.login")).first());
    // Spaces and a tab around the login password are kept.
    EXPECT_EQ(sent.value(QStringLiteral("senha")).toString(), QStringLiteral(" s3nha\t "));
    EXPECT_EQ(sent.value(QStringLiteral("login")).toString(), QStringLiteral("ana")); // other fields are trimmed
}

TEST(LoginView, AnAmpersandInANameIsShownAsTyped)
{
    LoginFixture f;
    // A trade name with & and markup, and profile names with one and two ampersands, check that
    // each is escaped for Qt's mnemonics and shown literally.
    f.answer(QStringLiteral("auth.listarEmpresas"),
             QJsonObject{{QStringLiteral("items"),
                          QJsonArray{QJsonObject{{QStringLiteral("cod"), 1},
                                                 {QStringLiteral("nome"), QStringLiteral("x")},
                                                 {QStringLiteral("fantazia"), QStringLiteral("Casa & Cia <b>")}}}}});
    f.store.addProfile(f.profile(QStringLiteral("P&D")));
    f.store.addProfile(f.profile(QStringLiteral("R&&S")));
    LoginView &view = f.show();
    ASSERT_TRUE(spinUntil([&] { return !view.companies().isEmpty(); }));

    // drawnText undoes Qt's mnemonic escaping, so these are the texts a user sees.
    EXPECT_EQ(drawnText(f.find<QPushButton>("companyCard_0")->text()), QStringLiteral("● Casa & Cia <b>"));
    EXPECT_EQ(drawnText(f.find<QPushButton>("statusStrip")->text()), QStringLiteral("P&D — Conectado"));
    QStringList menuTexts;
    // The timer reads the menu's texts and closes it.
    QTimer::singleShot(50, &view, [&] {
        if (auto *menu = view.findChild<QMenu *>(QStringLiteral("profileMenu"))) {
            for (QAction *action : menu->actions())
                menuTexts << drawnText(action->text());
            menu->close();
        }
    });
    f.find<QPushButton>("statusStrip")->click();
    // Both profile names come back as typed, and the star follows only the first profile's entry.
    EXPECT_EQ(menuTexts, QStringList({QStringLiteral("P&D  ★"), QStringLiteral("R&&S")}));
}

TEST(LoginView, TheConnectionsShortcutWorksBeforeAnythingHasTheFocus)
{
    LoginFixture f;
    f.store.addProfile(f.profile(QStringLiteral("Matriz")));
    LoginView &view = f.show();
    // Activating the host and then clearing focus leaves no child that could receive the key
    // first.
    QApplication::setActiveWindow(&f.host);
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();
    ASSERT_EQ(QApplication::focusWidget(), nullptr);
    QSignalSpy connections(&view, &LoginView::connectionsRequested);
    // Both Ctrl+Alt+C and Ctrl+Alt+Shift+C must request the connections screen, one signal each.
    for (const Qt::KeyboardModifiers modifiers :
         {Qt::ControlModifier | Qt::AltModifier, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier})
        QTest::keyClick(&f.host, Qt::Key_C, modifiers);
    EXPECT_EQ(connections.count(), 2);
}

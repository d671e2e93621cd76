// The Setup views against a scripted session: the certificate banner, the
// certificate view's states, save, removal and quick test, and the SEFAZ
// check with its 40-second limit shortened.

#include "tests/support/listfixture.h"
#include "tests/support/moduleharness.h"
#include "ui/setup/certificateview.h"
#include "ui/setup/sefazview.h"
#include "ui/setup/setupdashboardview.h"
#include "ui/setup/setupmodule.h"
#include "ui/shell/frame/moduleframe.h"
#include "ui/shell/widgets/callout.h"
#include "ui/shell/widgets/filedropzone.h"
#include "ui/shell/widgets/formatters.h"
#include "ui/shell/widgets/passwordfield.h"
#include "ui/shell/widgets/toasthost.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace orvala::test {
namespace {

using setup::CertificateView;
using setup::SefazView;
using setup::SetupDashboardView;

// Method names the scripted session records calls under; tests find and answer a view's call by
// these names.
const QString kVerificar = QStringLiteral("certificado.verificar");
const QString kInfo = QStringLiteral("certificado.info");
const QString kSalvar = QStringLiteral("certificado.salvar");
const QString kRemover = QStringLiteral("certificado.remover");
const QString kServico = QStringLiteral("nfe.verificarservico");

// The harness records every call the views make and leaves it unanswered, so each test drives a
// view by answering those calls afterwards, one at a time.
class SetupViews : public ListFixture
{
protected:
    void SetUp() override
    {
        // Pins the formatters' notion of today to the day the validity tests count from, so badges
        // and bars do not drift. TearDown resets it with a null date for later tests.
        fmt::setTodayForTesting(QDate(2030, 1, 29));
        toasts = new ToastHost(&window);
        window.resize(1200, 900);
        window.show(); // toasts count only while shown
    }
    void TearDown() override { fmt::setTodayForTesting(QDate()); }

    // This context routes toasts to the fixture's host; ctx below has no host and is only used
    // where no toast is checked.
    ModuleContext context() { return h.context(toasts); }
    CertificateView *openCertificate()
    {
        auto *view = new CertificateView(context(), &window);
        // Shortens the quick-test limit to 60 ms so timeout paths finish inside a spinUntil; the
        // shown text keeps saying 40s.
        view->check().setTimeoutMs(60);
        view->show();
        return view;
    }
    // The holder name carries markup so tests can check it is displayed as plain text. The default
    // CNPJ is the one the status card tests expect formatted.
    static QJsonObject installed(const QString &validade, const QString &cnpj = QStringLiteral("11222333000181"))
    {
        return {{"tem_certificado", true},
                {"empresa", QStringLiteral("EMPRESA <b>X</b> LTDA")},
                {"cnpj", cnpj},
                {"tamanho_kb", 4},
                {"validade", validade},
                {"instalado_em", QStringLiteral("02/01/2030 09:41")}};
    }
    // A file the drop zone takes for a certificate.
    QString certificateFile(const QString &name)
    {
        // Kept inside the temporary directory, so each fixture gets its own file and it is removed
        // with the fixture.
        const QString path = files.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        QByteArray der("\x30\x82\x01\x00\x02\x01\x03", 7);
        der.append(QByteArray(256, '\x5a'));
        f.write(der);
        return path;
    }
    // Hands the file over as a drop would, waits for the zone's asynchronous read to finish, then
    // settles queued work before toasts or buttons are read.
    void choose(CertificateView *view, const QString &name)
    {
        auto *drop = find<FileDropZone>(view, "certificateDrop");
        drop->takeFile(certificateFile(name));
        spinUntil([drop] { return !drop->isReading(); });
        settle();
    }
    QString statusTitle(QWidget *view) { return find<Callout>(view, "certificateStatus")->title(); }

    // h must come before ctx: members initialise in declaration order, and ctx is built from h.
    ModuleHarness h;
    QWidget window;
    ToastHost *toasts = nullptr;
    ModuleContext ctx = h.context(nullptr);
    QTemporaryDir files;
};

// The banner stays hidden until the verification call is answered. Only a JSON boolean true counts
// as installed; the string "true", a missing field, a refusal and a transport failure all show the
// warning.
TEST_F(SetupViews, BannerShowsOnlyOnceAnsweredAndAnythingButTrueIsNotInstalled)
{
    const struct
    {
        const char *what;
        std::function<void(ViewHarness &, int)> answer;
        bool installed;
    } cases[] = {
        {"installed",
         [](ViewHarness &v, int i) {
             v.ok(i, {{"tem_certificado", true}});
         },
         true},
        {"not installed",
         [](ViewHarness &v, int i) {
             v.ok(i, {{"tem_certificado", false}});
         },
         false},
        {"field missing", [](ViewHarness &v, int i) { v.ok(i, {}); }, false},
        {"field as text",
         [](ViewHarness &v, int i) {
             v.ok(i, {{"tem_certificado", "true"}});
         },
         false},
        {"refused", [](ViewHarness &v, int i) { v.refuse(i, QStringLiteral("Sem permissão")); }, false},
        {"transport error", [](ViewHarness &v, int i) { v.fail(i); }, false},
    };
    for (const auto &c : cases) {
        // Each case builds a new view, which issues its own verification call for the case to
        // answer.
        SetupDashboardView view(context());
        auto *banner = view.certificateBanner();
        EXPECT_TRUE(banner->isHidden()) << c.what;
        c.answer(h, h.indexOf(kVerificar));
        EXPECT_FALSE(banner->isHidden()) << c.what;
        EXPECT_EQ(banner->title(), c.installed ? QStringLiteral("Certificado Digital instalado")
                                               : QStringLiteral("Certificado Digital não configurado"))
            << c.what;
        EXPECT_EQ(banner->tone(), c.installed ? Tone::Success : Tone::Warning) << c.what;
    }
}

// Without a session, company and CNPJ fall back to a dash, while the version label is fixed.
TEST_F(SetupViews, InformationComesFromTheStoreWithADashWhenAbsent)
{
    {
        SetupDashboardView view(context());
        EXPECT_EQ(label(&view, "infoEmpresa"), QStringLiteral("—"));
        EXPECT_EQ(label(&view, "infoCnpj"), QStringLiteral("—"));
        EXPECT_EQ(label(&view, "infoVersao"), QStringLiteral("v1.0.0-beta"));
    }
    h.store.setSession(QStringLiteral("t"), QJsonObject{{"nome", "Ana <i>Lima</i>"}, {"login", "ana"}},
                       QJsonObject{{"nome", "Ipê Ltda"}, {"cnpj", "27865943000180"}, {"uf", "MG"}});
    SetupDashboardView view(context());
    EXPECT_EQ(label(&view, "infoEmpresa"), QStringLiteral("Ipê Ltda"));
    // The 14 CNPJ digits are grouped with dots, a slash and a dash.
    EXPECT_EQ(label(&view, "infoCnpj"), QStringLiteral("27.865.943/0001-80"));
    EXPECT_EQ(label(&view, "infoUsuario"), QStringLiteral("Ana <i>Lima</i>"));
    // Plain text keeps the markup in the user's name from being rendered.
    EXPECT_EQ(find<QLabel>(&view, "infoUsuario")->textFormat(), Qt::PlainText);
}

// Clicking the tile changes the frame's selected item and current view. Looking up the refresh
// button confirms the full certificate view was built.
TEST_F(SetupViews, ATileOpensItsMenuItemInTheModuleFrame)
{
    ModuleFrame frame(setup::setupModule(context()), QStringLiteral("Ipê"), QStringLiteral("Ana"), h.themes);
    frame.selectItem(QStringLiteral("dashboard"));
    find<QToolButton>(frame.currentView(), "tile-certificado")->click();
    settle();
    EXPECT_EQ(frame.selectedItem(), QStringLiteral("certificado"));
    EXPECT_NE(qobject_cast<CertificateView *>(frame.currentView()), nullptr);
    find<QToolButton>(frame.currentView(), "certificateRefresh");
}

TEST_F(SetupViews, StatusCardFollowsTheValidity)
{
    const struct
    {
        const char *what;
        QJsonObject info;
        QString title;
        Tone tone;
        QString badge;
        // The expired and unreadable cases hide the bar; an expiry today shows it at 0.
        int bar; // -1: no bar
    } cases[] = {
        {"45 days", installed(QStringLiteral("15/03/2030")), QStringLiteral("Certificado digital instalado"),
         Tone::Success, QStringLiteral("15/03/2030 · Válido por 45 dias"), 12},
        {"expired 3 days ago", installed(QStringLiteral("26/01/2030")), QStringLiteral("⚠ Certificado vencido!"),
         Tone::Danger, QStringLiteral("26/01/2030 · Vencido há 3 dias"), -1},
        {"expires today", installed(QStringLiteral("2030-01-29")),
         QStringLiteral("⚠ Certificado próximo do vencimento"), Tone::Danger,
         QStringLiteral("2030-01-29 · Vence hoje!"), 0},
        {"unreadable", installed(QStringLiteral("sem data")), QStringLiteral("Certificado digital instalado"),
         Tone::Success, QStringLiteral("sem data"), -1},
        {"none", QJsonObject{{"tem_certificado", false}}, QStringLiteral("Nenhum certificado cadastrado"),
         Tone::Warning, QString(), -1},
    };
    for (const auto &c : cases) {
        CertificateView *view = openCertificate();
        // Before the info call is answered, the card shows the checking title.
        EXPECT_EQ(statusTitle(view), QStringLiteral("Verificando certificado...")) << c.what;
        // Answers the most recent info call, which is the one this case's new view just issued.
        h.okLast(kInfo, c.info);
        EXPECT_EQ(statusTitle(view), c.title) << c.what;
        EXPECT_EQ(find<Callout>(view, "certificateStatus")->tone(), c.tone) << c.what;
        if (!c.badge.isEmpty()) {
            EXPECT_EQ(label(view, "certificateValidity"), c.badge) << c.what;
            EXPECT_EQ(label(view, "certificateCnpj"), QStringLiteral("11.222.333/0001-81")) << c.what;
            EXPECT_EQ(label(view, "certificateHolder"), QStringLiteral("EMPRESA <b>X</b> LTDA")) << c.what;
            EXPECT_EQ(find<QLabel>(view, "certificateHolder")->textFormat(), Qt::PlainText);
        }
        auto *bar = find<QProgressBar>(view, "certificateValidityBar");
        EXPECT_EQ(bar->isVisibleTo(view), c.bar >= 0) << c.what;
        if (c.bar >= 0) {
            EXPECT_EQ(bar->value(), c.bar) << c.what;
        }
        // The upload heading, the replace warning and the quick-test hint follow only
        // tem_certificado, whatever the validity.
        EXPECT_EQ(label(view, "uploadHeading"), c.info.value("tem_certificado").toBool()
                                                    ? QStringLiteral("Substituir certificado")
                                                    : QStringLiteral("Cadastrar certificado"));
        EXPECT_EQ(shown(view, "replaceWarning"), c.info.value("tem_certificado").toBool());
        EXPECT_EQ(shown(view, "quickTestHint"), !c.info.value("tem_certificado").toBool());
        delete view;
    }
}

// A transport failure of the info call must raise a toast. It must not fall into the
// no-certificate state or show that state's hint.
TEST_F(SetupViews, AFailedInfoSaysSoInsteadOfPassingForNoCertificate)
{
    CertificateView *view = openCertificate();
    h.fail(h.indexOf(kInfo));
    EXPECT_EQ(toasts->texts().last(), QStringLiteral("Erro ao verificar certificado: ") + kFailure);
    EXPECT_NE(statusTitle(view), QStringLiteral("Nenhum certificado cadastrado"));
    EXPECT_FALSE(shown(view, "quickTestHint"));

    // Installed, then a refused refresh: the toast, and the certificate stays.
    find<QToolButton>(view, "certificateRefresh")->click();
    // The refresh issued a new info call; answering it as installed sets up the refused refresh
    // that follows.
    h.okLast(kInfo, installed(QStringLiteral("15/03/2030")));
    find<QToolButton>(view, "certificateRefresh")->click();
    // A refusal toasts the server's message verbatim and leaves the previously loaded certificate
    // on screen.
    h.refuse(h.indexOf(kInfo), QStringLiteral("Banco indisponível"));
    EXPECT_EQ(toasts->texts().last(), QStringLiteral("Banco indisponível"));
    EXPECT_EQ(statusTitle(view), QStringLiteral("Certificado digital instalado"));
}

// Save checks the file, its format, the password and the confirmation in that order, and nothing
// is sent until all pass.
TEST_F(SetupViews, SaveChecksInOrderSendsTheFileAndKeepsTheFormOnARefusal)
{
    CertificateView *view = openCertificate();
    h.okLast(kInfo, QJsonObject{{"tem_certificado", false}});
    auto *save = find<QPushButton>(view, "certificateSave");
    auto *password = find<PasswordField>(view, "certificatePassword");
    auto *confirm = find<PasswordField>(view, "certificateConfirm");

    view->save();
    EXPECT_EQ(toasts->texts().last(), QStringLiteral("Selecione o arquivo .pfx / .p12"));
    // An upper-case extension is rejected as an invalid format, and the drop zone discards the
    // file.
    choose(view, QStringLiteral("cert.PFX"));
    EXPECT_EQ(toasts->texts().last(), QStringLiteral("Formato inválido. Use um arquivo .pfx ou .p12"));
    EXPECT_FALSE(find<FileDropZone>(view, "certificateDrop")->hasFile());
    choose(view, QStringLiteral("empresa.pfx"));
    // With a file but no password, the button is disabled. Calling save() directly still runs the
    // checks and names the missing password.
    EXPECT_FALSE(save->isEnabled());
    view->save();
    EXPECT_EQ(toasts->texts().last(), QStringLiteral("Informe a senha do certificado"));

    QTest::keyClicks(password, QStringLiteral("s3nh@"));
    EXPECT_TRUE(save->isEnabled()); // an empty confirmation matches
    QTest::keyClicks(confirm, QStringLiteral("outra"));
    EXPECT_TRUE(shown(view, "passwordMismatch"));
    EXPECT_TRUE(confirm->property("invalid").toBool());
    EXPECT_FALSE(save->isEnabled());
    // Return in the password field triggers save, which refuses on the mismatch and sends nothing.
    QTest::keyClick(password, Qt::Key_Return);
    EXPECT_EQ(toasts->texts().last(), QStringLiteral("As senhas não conferem"));
    EXPECT_EQ(h.count(kSalvar), 0);

    // One eye for both fields.
    password->setRevealed(true);
    EXPECT_TRUE(confirm->isRevealed());

    // Once the confirmation is retyped to match, Return in that field also triggers save.
    confirm->clear();
    QTest::keyClicks(confirm, QStringLiteral("s3nh@"));
    QTest::keyClick(confirm, Qt::Key_Return);
    // The save call need not be recorded at once, so the test spins until it appears.
    spinUntil([this] { return h.count(kSalvar) == 1; });
    ASSERT_EQ(h.count(kSalvar), 1);
    EXPECT_FALSE(save->isEnabled());
    // While the request is outstanding, the button is disabled and relabelled, which is what
    // blocks the second save below.
    EXPECT_EQ(save->text(), QStringLiteral("Enviando para o servidor..."));
    const QJsonObject sent = h.lastParams(kSalvar);
    // The payload carries exactly the drop zone's bytes base64-encoded, and the password as typed.
    EXPECT_EQ(sent.value("cert_base64").toString(),
              QString::fromLatin1(find<FileDropZone>(view, "certificateDrop")->bytes().toBase64()));
    EXPECT_EQ(sent.value("senha").toString(), QStringLiteral("s3nh@"));
    // A second click meanwhile sends nothing.
    view->save();
    EXPECT_EQ(h.count(kSalvar), 1);

    // A refusal keeps the file and the password so the user can retry without re-entering them.
    h.refuse(h.indexOf(kSalvar), QStringLiteral("Senha do certificado incorreta"));
    EXPECT_EQ(toasts->texts().last(), QStringLiteral("Senha do certificado incorreta"));
    EXPECT_EQ(password->text(), QStringLiteral("s3nh@"));
    EXPECT_TRUE(find<FileDropZone>(view, "certificateDrop")->hasFile());
    EXPECT_TRUE(save->isEnabled());

    save->click();
    spinUntil([this] { return h.count(kSalvar) == 2; });
    // A transport failure is toasted with the "Erro: " prefix and also keeps the form.
    h.fail(h.indexOf(kSalvar));
    EXPECT_EQ(toasts->texts().last(), QStringLiteral("Erro: ") + kFailure);
    EXPECT_EQ(password->text(), QStringLiteral("s3nh@"));

    save->click();
    spinUntil([this] { return h.count(kSalvar) == 3; });
    // On success a missing size field is reported as 0 KB. Both passwords are cleared and hidden
    // again, the file is dropped, and the info is reloaded.
    h.okLast(kSalvar, {}); // no tamanho_kb
    EXPECT_EQ(toasts->texts().last(), QStringLiteral("Certificado salvo com sucesso! (0 KB)"));
    EXPECT_EQ(password->text(), QString());
    EXPECT_EQ(confirm->text(), QString());
    EXPECT_FALSE(password->isRevealed());
    EXPECT_FALSE(find<FileDropZone>(view, "certificateDrop")->hasFile());
    EXPECT_EQ(h.count(kInfo), 2); // reloaded
    EXPECT_EQ(save->text(), QStringLiteral("Salvar Certificado"));
}

// Each click asks for confirmation first; the call is only issued after the question is accepted.
TEST_F(SetupViews, RemovalAsksThenSaysWhatHappened)
{
    CertificateView *view = openCertificate();
    h.okLast(kInfo, installed(QStringLiteral("15/03/2030")));
    const struct
    {
        const char *what;
        std::function<void(ViewHarness &, int)> answer;
        QString toast;
        bool stillInstalled;
    } cases[] = {
        {"refused without message", [](ViewHarness &v, int i) { v.refuse(i, QString()); },
         QStringLiteral("Erro ao remover"), true},
        {"failed", [](ViewHarness &v, int i) { v.fail(i); }, QStringLiteral("Erro: ") + kFailure, true},
        {"removed", [](ViewHarness &v, int i) { v.ok(i); }, QStringLiteral("Certificado removido"), false},
    };
    for (const auto &c : cases) {
        find<QToolButton>(view, "certificateRemove")->click();
        QString question;
        ASSERT_TRUE(answerConfirmation(view, true, &question)) << c.what;
        EXPECT_TRUE(question.startsWith(QStringLiteral("Tem certeza que deseja remover o certificado digital?")));
        c.answer(h, h.indexOf(kRemover));
        EXPECT_EQ(toasts->texts().last(), c.toast) << c.what;
        // Only a successful removal marks the certificate as no longer installed; refusal and
        // failure keep it.
        EXPECT_EQ(view->info().installed, c.stillInstalled) << c.what;
    }
    // After removal the card shows the empty state, and the quick test is disabled since there is
    // no certificate to test with.
    EXPECT_EQ(statusTitle(view), QStringLiteral("Nenhum certificado cadastrado"));
    EXPECT_FALSE(find<QPushButton>(view, "quickTest")->isEnabled());
}

TEST_F(SetupViews, QuickTestTimesOutDropsTheLateAnswerAndANewCheckTakesOnlyItsOwn)
{
    CertificateView *view = openCertificate();
    h.okLast(kInfo, installed(QStringLiteral("15/03/2030")));
    auto *test = find<QPushButton>(view, "quickTest");
    ASSERT_TRUE(test->isEnabled());
    test->click();
    EXPECT_EQ(test->text(), QStringLiteral("Verificando..."));
    // The service URL is always sent; uf is left out here because the installed certificate has a
    // CNPJ.
    const QJsonObject params = h.lastParams(kServico);
    EXPECT_FALSE(params.contains("uf")); // the certificate has a CNPJ: the server chooses
    EXPECT_EQ(params.value("orvalafiscal_url").toString(), QStringLiteral("http://127.0.0.1:8001"));
    // Remembered so the late answer below can be delivered to this first, already timed-out call.
    const int first = h.indexOf(kServico);
    // The 60 ms limit expires and restores the button label, and the timeout text appears.
    spinUntil([test] { return test->text() == QStringLiteral("Verificar SEFAZ"); });
    EXPECT_EQ(find<Callout>(view, "quickTestFailure")->text(),
              QStringLiteral("Timeout (40s) sem resposta do servidor"));

    // The late answer changes nothing.
    h.ok(first, {{"online", true}, {"cStat", 107}});
    EXPECT_FALSE(shown(view, "quickTestResult"));

    // A second check is not answered by the first one's line.
    view->check().setTimeoutMs(60'000);
    test->click();
    // Starting a new check clears the previous failure box.
    EXPECT_FALSE(shown(view, "quickTestFailure"));
    const int second = h.indexOf(kServico);
    h.ok(second, {{"cStat", 107}, {"xMotivo", "Serviço em Operação"}});
    EXPECT_TRUE(shown(view, "quickTestResult"));
    EXPECT_EQ(find<Callout>(view, "quickTestResult")->title(), QStringLiteral("SEFAZ Online"));
    EXPECT_TRUE(
        find<Callout>(view, "quickTestResult")->text().startsWith(QStringLiteral("cStat: 107\nServiço em Operação")));

    test->click();
    // A refusal without a message gets a placeholder under the "[error]" prefix and hides the
    // earlier success box.
    h.refuse(h.indexOf(kServico), QString());
    EXPECT_EQ(find<Callout>(view, "quickTestFailure")->text(), QStringLiteral("[error] Sem mensagem de erro"));
    EXPECT_FALSE(shown(view, "quickTestResult"));
}

// initialState takes the company's uf only when it is a known state. Empty, missing, non-object
// and unknown codes all fall back to SP.
TEST_F(SetupViews, SefazStartsAtTheCompanysStateAndTimesOutNamingTheAddress)
{
    const struct
    {
        QJsonValue empresa;
        const char *uf;
    } starts[] = {
        {QJsonObject{{"uf", "MG"}}, "MG"}, {QJsonObject{{"uf", ""}}, "SP"}, {QJsonObject{}, "SP"}, {QJsonValue(), "SP"},
        {QJsonObject{{"uf", "ZZ"}}, "SP"},
    };
    for (const auto &s : starts)
        EXPECT_EQ(SefazView::initialState(s.empresa), QString::fromLatin1(s.uf));

    // The session company is in MG, so the view starts there and sends that uf.
    h.store.setSession(QStringLiteral("t"), QJsonObject{}, QJsonObject{{"uf", "MG"}});
    SefazView view(ctx);
    view.check().setTimeoutMs(60);
    view.show();
    auto *verify = find<QPushButton>(&view, "sefazVerify");
    verify->click();
    // The button stays disabled while the call is pending and is re-enabled when the 60 ms limit
    // expires.
    EXPECT_FALSE(verify->isEnabled());
    EXPECT_EQ(h.lastParams(kServico).value("uf").toString(), QStringLiteral("MG"));
    spinUntil([verify] { return verify->isEnabled(); });
    // The timeout text names the service URL the check used and what to verify.
    EXPECT_EQ(find<Callout>(&view, "sefazFailure")->text(),
              QStringLiteral("Timeout (40s) — sem resposta do servidor.\nURL OrvalaFiscal: http://127.0.0.1:8001\n"
                             "Verifique se OrvalaFiscal está rodando e se o certificado está configurado."));

    // A long limit again, so each scripted answer below arrives before any timeout.
    view.check().setTimeoutMs(60'000);
    const struct
    {
        const char *what;
        std::function<void(ViewHarness &, int)> answer;
        QString title; // result box; empty: the failure box
        QString failure;
    } answers[] = {
        {"108 without online",
         [](ViewHarness &v, int i) {
             // Without an online field, 108 is not 107, so the title says offline and names the
             // state.
             v.ok(i, {{"cStat", 108}});
         },
         QStringLiteral("✕ SEFAZ MG — Offline"),
         {}},
        {"online with 999",
         [](ViewHarness &v, int i) {
             // A present online true wins over cStat 999, as in the ServiceCheck rule.
             v.ok(i, {{"online", true}, {"cStat", 999}});
         },
         QStringLiteral("✓ SEFAZ MG — Online"),
         {}},
        {"refused",
         [](ViewHarness &v, int i) { v.refuse(i, QStringLiteral("UF inválida")); },
         {},
         QStringLiteral("[error] UF inválida")},
        {"transport", [](ViewHarness &v, int i) { v.fail(i); }, {}, kFailure},
    };
    // Each click issues a new service call, which the case then answers. Exactly one of the result
    // and failure boxes is visible afterwards.
    for (const auto &a : answers) {
        verify->click();
        a.answer(h, h.indexOf(kServico));
        if (!a.title.isEmpty()) {
            EXPECT_EQ(find<Callout>(&view, "sefazResult")->title(), a.title) << a.what;
            EXPECT_FALSE(shown(&view, "sefazFailure")) << a.what;
        } else {
            // Refusals show "[error]" plus the message; transport failures show the harness's
            // failure text unchanged.
            EXPECT_EQ(find<Callout>(&view, "sefazFailure")->text(), a.failure) << a.what;
            EXPECT_FALSE(shown(&view, "sefazResult")) << a.what;
        }
    }
}

} // namespace
} // namespace orvala::test

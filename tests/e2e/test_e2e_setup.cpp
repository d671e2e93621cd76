// The certificate views against the real demo server: a company without a
// certificate installs one made here with the openssl command, the banner
// turns green, and the certificate is removed again. The password reaches
// neither log.

#include "core/bridge/nativebridge.h"
#include "tests/e2e/demoserverprocess.h"
#include "tests/support/spin.h"
#include "ui/services/appstore.h"
#include "ui/services/clientlog.h"
#include "ui/services/commandcatalogue.h"
#include "ui/services/memorysecretstore.h"
#include "ui/services/sessionmanager.h"
#include "ui/setup/certificateview.h"
#include "ui/setup/setupdashboardview.h"
#include "ui/shell/theme/thememanager.h"
#include "ui/shell/widgets/callout.h"
#include "ui/shell/widgets/filedropzone.h"
#include "ui/shell/widgets/passwordfield.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace orvala;
using orvala::test::await;
using orvala::test::spinUntil;

namespace {

// The one password for the whole test: it protects the exported PFX, it is typed into both
// password fields, and at the end both logs are searched for it.
const QString kPassword = QStringLiteral("Cert#E2e-2026");

// Runs openssl in `dir` and reports success only when the process finishes within 30 seconds,
// exits normally and returns code 0. If the command cannot start, waitForFinished returns false,
// so this returns false too.
bool openssl(const QString &dir, const QStringList &arguments)
{
    QProcess p;
    p.setWorkingDirectory(dir);
    p.start(QStringLiteral("openssl"), arguments);
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace

TEST(EndToEndSetup, InstallACertificateSeeTheBannerTurnGreenAndRemoveIt)
{
    QTemporaryDir files;
    // A self-signed P-256 certificate with an unencrypted key. Its common name carries the holder
    // and the number joined by a colon, and the view later reports them back as `holder` and
    // `cnpj`.
    ASSERT_TRUE(openssl(files.path(), {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes",
                                       "-keyout", "key.pem", "-out", "cert.pem", "-days", "200", "-subj",
                                       "/CN=SERRA VERDE TESTE LTDA:41238076000155"}));
    // Bundles the key and certificate into empresa.pfx under kPassword. This file is the one
    // dropped into the view.
    ASSERT_TRUE(openssl(files.path(), {"pkcs12", "-export", "-inkey", "key.pem", "-in", "cert.pem", "-out",
                                       "empresa.pfx", "-passout", "pass:" + kPassword}));

    test::DemoServerProcess server;
    QString error;
    // The demo server starts with default options; on failure its error text goes into the
    // assertion message.
    ASSERT_TRUE(server.start({}, &error)) << error.toStdString();
    NativeBridge bridge;
    ClientLog log;
    SessionManager session{bridge, log};
    CommandCatalogue catalogue{session};
    // Connects the session to the demo database and then logs in as admin for company 2. The token
    // at data.token is set on the session, so every later command runs as that user.
    ASSERT_TRUE(await(session.connectWithAuth(QStringLiteral("127.0.0.1"), server.port(), QStringLiteral("orvala_demo"),
                                              QStringLiteral("orvala"), QStringLiteral("orvala")))
                    .ok);
    // Company 2 has no certificate.
    const Result<QJsonValue> login =
        await(catalogue.login(QStringLiteral("admin"), QStringLiteral("admin"), QJsonValue(2)));
    ASSERT_TRUE(login.ok);
    session.setToken(login.value.toObject().value(u"data").toObject().value(u"token").toString());

    QTemporaryDir storeDir;
    MemorySecretStore secrets;
    // The store is backed by in-memory secrets and a JSON file in a temporary directory.
    AppStore store{secrets, storeDir.filePath(QStringLiteral("store.json"))};
    theme::ThemeManager themes;
    const ModuleContext context{catalogue, nullptr, store, themes};

    {
        // The dashboard lives in its own scope, so it is destroyed before the certificate is
        // installed. It must show the banner in the Warning tone while the company has no
        // certificate.
        setup::SetupDashboardView dashboard(context);
        ASSERT_TRUE(spinUntil([&] { return dashboard.certificateBanner()->isVisibleTo(&dashboard); }));
        EXPECT_EQ(dashboard.certificateBanner()->tone(), Tone::Warning);
    }

    setup::CertificateView view(context);
    view.resize(1200, 900);
    view.show();
    // The view has finished its first load once it reports no certificate and hides the remove
    // button.
    ASSERT_TRUE(spinUntil([&] {
        return view.info().installed == false
               && !view.findChild<QToolButton *>(QStringLiteral("certificateRemove"))->isVisible();
    }));
    auto *drop = view.findChild<FileDropZone *>(QStringLiteral("certificateDrop"));
    // takeFile hands over the path as a drop would; hasFile turns true only after the view has
    // taken it.
    drop->takeFile(files.filePath(QStringLiteral("empresa.pfx")));
    ASSERT_TRUE(spinUntil([&] { return drop->hasFile(); }));
    view.findChild<PasswordField *>(QStringLiteral("certificatePassword"))->setText(kPassword);
    view.findChild<PasswordField *>(QStringLiteral("certificateConfirm"))->setText(kPassword);
    // The save round trip can take a while, so the wait is up to 20 seconds.
    view.save();
    ASSERT_TRUE(spinUntil([&] { return view.info().installed; }, 20000));
    // The holder and number are the two halves of the common name set in the openssl subject.
    EXPECT_EQ(view.info().holder, QStringLiteral("SERRA VERDE TESTE LTDA"));
    EXPECT_EQ(view.info().cnpj, QStringLiteral("41238076000155"));

    {
        // A new dashboard fetches again, and the banner must now be in the Success tone.
        setup::SetupDashboardView dashboard(context);
        ASSERT_TRUE(spinUntil([&] { return dashboard.certificateBanner()->isVisibleTo(&dashboard); }));
        EXPECT_EQ(dashboard.certificateBanner()->tone(), Tone::Success);
    }

    // The quick test with the certificate in place.
    view.findChild<QPushButton *>(QStringLiteral("quickTest"))->click();
    // The quick test shows its answer in the quickTestResult callout.
    auto *result = view.findChild<Callout *>(QStringLiteral("quickTestResult"));
    ASSERT_TRUE(spinUntil([&] { return result->isVisibleTo(&view); }));
    EXPECT_EQ(result->title(), QStringLiteral("SEFAZ Online"));

    view.findChild<QToolButton *>(QStringLiteral("certificateRemove"))->click();
    QMessageBox *question = nullptr;
    // The lambda keeps the dialog it finds by assigning it to `question`, so the button can be
    // clicked once the wait ends.
    ASSERT_TRUE(spinUntil([&] { return (question = view.findChild<QMessageBox *>(QStringLiteral("confirmDialog"))); }));
    question->findChild<QAbstractButton *>(QStringLiteral("confirmYes"))->click();
    ASSERT_TRUE(spinUntil([&] { return !view.info().installed; }));
    // The server is asked directly as well, so the removal is checked beyond what the view
    // reports.
    EXPECT_FALSE(await(catalogue.certificadoVerificar())
                     .value.toObject()
                     .value(u"data")
                     .toObject()
                     .value(u"tem_certificado")
                     .toBool());

    // Neither the client's log nor the core's holds the password or the file.
    for (const LogEntry &entry : log.getEntries())
        EXPECT_FALSE(entry.msg.contains(kPassword)) << qPrintable(entry.msg);
    const QStringList nativeLog = await(bridge.get_logs());
    // An empty native log would let the password check pass without testing anything. sawSave
    // shows that the log covers the certificado.salvar call. Failing lines are cut to 300
    // characters in the message.
    ASSERT_FALSE(nativeLog.isEmpty());
    bool sawSave = false;
    for (const QString &line : nativeLog) {
        EXPECT_FALSE(line.contains(kPassword)) << qPrintable(line.left(300));
        sawSave = sawSave || line.contains(QStringLiteral("certificado.salvar"));
    }
    EXPECT_TRUE(sawSave);
}

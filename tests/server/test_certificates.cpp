// The A1 certificate commands and the simulated NF-e status service, against
// certificate files made here with the openssl command (made-up holder,
// CNPJ and password; nothing secret is kept in the repository).

#include "tests/server/moduletestbase.h"

#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>

namespace orvala::test {
namespace {

// Every generated PFX file is exported with this password. The save test later searches the data
// file for its bytes, so a seeded value equal to it would make that check fail.
const QString kPassword = QStringLiteral("Segr3do#Teste");
// This 14-digit CNPJ goes into the subject CN after a colon and into the subjectAltName of
// san.pem. The valid-file test expects certificado.info to report exactly this value for every
// accepted file.
const QString kCnpj = QStringLiteral("11222333000181");

// The suite builds its certificate files once, in a temporary directory shared by all tests. The
// helpers send one command each, under the token of the company being tested.
class Certificates : public ModuleTest
{
public:
    // Runs once before any test, after the base setup. The openssl commands are joined with && so
    // the first failure skips the rest and leaves s_ready false. Order matters: key.pem from the
    // first command is reused by short.pem and san.pem, and each pfx needs its pem to exist
    // already.
    static void SetUpTestSuite()
    {
        ModuleTest::SetUpTestSuite();
        // The directory lives until TearDownTestSuite deletes it. Its destructor then removes the
        // generated files, since auto-removal is on by default.
        s_files = new QTemporaryDir;
        // With the "pass:" form, openssl takes the password literally from the argument that
        // follows.
        const QString pass = QStringLiteral("pass:") + kPassword;
        // A key with a certificate of a year, another of one day (expired once
        // the server's today moves on), one naming its CNPJ in the ICP-Brasil
        // field; files in today's and in the legacy encryption, and one
        // without the key.
        s_ready =
            openssl({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-keyout",
                     "key.pem", "-out", "cert.pem", "-days", "400", "-subj", "/C=BR/CN=EMPRESA <b>TESTE LTDA:" + kCnpj})
            && openssl({"req", "-x509", "-key", "key.pem", "-out", "short.pem", "-days", "1", "-subj",
                        "/CN=EMPRESA CURTA LTDA:" + kCnpj})
            && openssl({"req", "-x509", "-key", "key.pem", "-out", "san.pem", "-days", "400", "-subj",
                        "/CN=EMPRESA CAMPO LTDA", "-addext",
                        "subjectAltName=otherName:2.16.76.1.3.3;PRINTABLESTRING:" + kCnpj})
            && openssl(
                {"pkcs12", "-export", "-inkey", "key.pem", "-in", "cert.pem", "-out", "ok.pfx", "-passout", pass})
            && openssl({"pkcs12", "-export", "-legacy", "-inkey", "key.pem", "-in", "cert.pem", "-out", "legacy.pfx",
                        "-passout", pass})
            && openssl({"pkcs12", "-export", "-nokeys", "-in", "cert.pem", "-out", "nokey.pfx", "-passout", pass})
            && openssl(
                {"pkcs12", "-export", "-inkey", "key.pem", "-in", "short.pem", "-out", "short.pfx", "-passout", pass})
            && openssl(
                {"pkcs12", "-export", "-inkey", "key.pem", "-in", "san.pem", "-out", "san.pfx", "-passout", pass});
    }
    // The temporary directory is deleted before the base teardown runs.
    static void TearDownTestSuite()
    {
        delete s_files;
        ModuleTest::TearDownTestSuite();
    }

    // Runs openssl in the temporary directory so the relative file names in the arguments resolve
    // there. Success needs the process to finish within 30 s, exit normally and return code 0.
    // Otherwise openssl's stderr is reported as a non-fatal failure and false is returned, which
    // ends the && chain.
    static bool openssl(std::initializer_list<QString> arguments)
    {
        QProcess p;
        p.setWorkingDirectory(s_files->path());
        p.start(QStringLiteral("openssl"), QStringList(arguments));
        const bool ok = p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        if (!ok)
            ADD_FAILURE() << "openssl: " << p.readAllStandardError().constData();
        return ok;
    }
    // Returns the file as a single Base64 line, the form certificado.salvar takes in cert_base64.
    // A file that cannot be opened adds a failure and yields an empty string.
    static QString base64Of(const char *name)
    {
        QFile f(s_files->filePath(QString::fromLatin1(name)));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
        return QString::fromLatin1(f.readAll().toBase64());
    }
    // Returns the whole answer, not only its data, so tests can check both isOk and the message.
    static QJsonObject save(const QString &base64, const QString &password, const QString &token = ModuleTest::token())
    {
        return call(QStringLiteral("certificado.salvar"),
                    {{QStringLiteral("cert_base64"), base64}, {QStringLiteral("senha"), password}}, token);
    }
    // Returns only the data part of certificado.info for the token's company. Tests compare whole
    // objects of it before and after a call to show nothing changed.
    static QJsonObject info(const QString &token = ModuleTest::token())
    {
        return dataOf(call(QStringLiteral("certificado.info"), {}, token));
    }

    // Stops each test at once when the suite setup could not make the files, instead of failing
    // later on missing files.
    void SetUp() override { ASSERT_TRUE(s_ready) << "the openssl command is needed for these tests"; }

    static inline QTemporaryDir *s_files = nullptr;
    static inline bool s_ready = false;
};

// Relies on seeded data, dated from the server's today. Company 1 has a certificate valid for 290
// more days, company 2 has none, and company 3 has one valid for 20 more days.
TEST_F(Certificates, SeededCompaniesShowTheirCertificateOrNone)
{
    const QJsonObject first = info(token(QStringLiteral("admin"), 1));
    EXPECT_TRUE(first.value(QStringLiteral("tem_certificado")).toBool());
    EXPECT_EQ(first.value(QStringLiteral("validade")).toString(),
              s_settings->today().addDays(290).toString(QStringLiteral("dd/MM/yyyy")));
    EXPECT_GT(first.value(QStringLiteral("tamanho_kb")).toInt(), 0);
    EXPECT_EQ(first.value(QStringLiteral("cnpj")).toString().size(), 14);

    const QJsonObject second = info(token(QStringLiteral("admin"), 2));
    EXPECT_FALSE(second.value(QStringLiteral("tem_certificado")).toBool());
    EXPECT_EQ(second.value(QStringLiteral("validade")).toString(), QString());
    EXPECT_EQ(second.value(QStringLiteral("tamanho_kb")).toInt(), 0);
    // certificado.verificar must agree with info for the company that has no file.
    EXPECT_FALSE(dataOf(call(QStringLiteral("certificado.verificar"), {}, token(QStringLiteral("admin"), 2)))
                     .value(QStringLiteral("tem_certificado"))
                     .toBool());

    const QJsonObject third = info(token(QStringLiteral("admin"), 3));
    EXPECT_EQ(third.value(QStringLiteral("validade")).toString(),
              s_settings->today().addDays(20).toString(QStringLiteral("dd/MM/yyyy")));
}

// Every case goes to company 3, which already has a certificate. A refused save that wrote
// anything would therefore show up as a change in info.
TEST_F(Certificates, EachUnusableFileIsRefusedWithItsReasonAndNothingChanges)
{
    const QString company3 = token(QStringLiteral("admin"), 3);
    const QJsonObject before = info(company3);
    const QString ok = base64Of("ok.pfx");
    // Each case needs its own exact message. "truncated" halves the text and rounds down to a
    // multiple of 4 so it stays valid Base64: 2,010 characters give 1,005, then 1,004. The failure
    // therefore comes from PKCS#12 parsing. "over 256 KB" uses 360,000 characters, which decode to
    // 270,000 bytes, above 262,144.
    const struct
    {
        const char *what;
        QString base64;
        QString password;
        QString message;
    } cases[] = {
        {"blank password", ok, QStringLiteral("   "), QStringLiteral("Informe a senha do certificado")},
        {"no file", QString(), kPassword, QStringLiteral("Selecione o arquivo .pfx / .p12")},
        {"not base64", QStringLiteral("não é base64!"), kPassword,
         QStringLiteral("Arquivo do certificado inválido: o conteúdo não está em Base64")},
        {"base64 with line breaks", ok.left(64) + u'\n' + ok.mid(64), kPassword,
         QStringLiteral("Arquivo do certificado inválido: o conteúdo não está em Base64")},
        {"text, not PKCS#12", QString::fromLatin1(QByteArray("-----BEGIN CERTIFICATE-----\nMIIB\n").toBase64()),
         kPassword, QStringLiteral("O arquivo não é um certificado PKCS#12 (.pfx/.p12) válido")},
        {"truncated", ok.left(ok.size() / 2 / 4 * 4), kPassword,
         QStringLiteral("O arquivo não é um certificado PKCS#12 (.pfx/.p12) válido")},
        {"wrong password", ok, QStringLiteral("outra"), QStringLiteral("Senha do certificado incorreta")},
        {"no private key", base64Of("nokey.pfx"), kPassword,
         QStringLiteral("O arquivo não contém a chave privada do certificado")},
        {"over 256 KB", QString(360000, u'A'), kPassword, QStringLiteral("Certificado muito grande (máx. 256 KB)")},
    };
    // Every case must fail with its message, and the answer's data must carry no senha key, so the
    // password is never echoed back.
    for (const auto &c : cases) {
        const QJsonObject answer = save(c.base64, c.password, company3);
        EXPECT_FALSE(isOk(answer)) << c.what;
        EXPECT_EQ(messageOf(answer), c.message) << c.what;
        EXPECT_EQ(answer.value(QStringLiteral("data")).toObject().value(QStringLiteral("senha")),
                  QJsonValue(QJsonValue::Undefined));
    }
    // After all the refusals, company 3's info must still equal what it was before.
    EXPECT_EQ(info(company3), before);

    // A certificate that expired by the server's date.
    s_settings->fixedToday = QDate::currentDate().addDays(30);
    // With the server's today moved 30 days ahead, the one-day short.pfx is past its end date.
    const QJsonObject expired = save(base64Of("short.pfx"), kPassword, company3);
    // Clears the shifted date right after the save, so only that one call sees it.
    s_settings->fixedToday = QDate();
    // Only the prefix is compared, because the date that follows depends on when openssl made the
    // file.
    EXPECT_TRUE(messageOf(expired).startsWith(QStringLiteral("Certificado vencido em ")))
        << qPrintable(messageOf(expired));
    EXPECT_EQ(info(company3), before);
}

// Three valid files are saved in turn to company 3. Each must replace the one before it.
TEST_F(Certificates, AValidFileReplacesTheCompanysAndThePasswordIsKeptNowhere)
{
    const QString company3 = token(QStringLiteral("admin"), 3);
    // The expected holder is the CN text before the colon and CNPJ. The "<b>" must come back
    // exactly as written. san.pfx has no CNPJ in its CN, so it can only be read from the alt name.
    const struct
    {
        const char *file;
        QString holder;
    } files[] = {
        {"ok.pfx", QStringLiteral("EMPRESA <b>TESTE LTDA")},
        {"legacy.pfx", QStringLiteral("EMPRESA <b>TESTE LTDA")}, // RC2/3DES: needs the legacy provider
        {"san.pfx", QStringLiteral("EMPRESA CAMPO LTDA")},       // CNPJ in the ICP-Brasil field
    };
    for (const auto &f : files) {
        const QString base64 = base64Of(f.file);
        const QJsonObject answer = save(base64, kPassword, company3);
        ASSERT_TRUE(isOk(answer)) << f.file << ": " << qPrintable(messageOf(answer));
        // The expected size rounds the decoded bytes up to whole KB: 2,500 bytes give (2500 +
        // 1023) / 1024 = 3.
        const int kb = static_cast<int>((QByteArray::fromBase64(base64.toLatin1()).size() + 1023) / 1024);
        EXPECT_EQ(dataOf(answer).value(QStringLiteral("tamanho_kb")).toInt(), kb) << f.file;
        const QJsonObject now = info(company3);
        EXPECT_EQ(now.value(QStringLiteral("empresa")).toString(), f.holder) << f.file;
        EXPECT_EQ(now.value(QStringLiteral("cnpj")).toString(), kCnpj) << f.file;
        // openssl made these files today with -days 400, so the end date is counted from the real
        // current date.
        EXPECT_EQ(now.value(QStringLiteral("validade")).toString(),
                  QDate::currentDate().addDays(400).toString(QStringLiteral("dd/MM/yyyy")))
            << f.file;
        // After each save the company still has exactly one certificado row, which shows a save
        // replaces rather than adds.
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM certificado WHERE empresa_cod = 3")), 1);
    }
    // The password is nowhere in the data file.
    QFile data(s_settings->dataFile);
    ASSERT_TRUE(data.open(QIODevice::ReadOnly));
    EXPECT_FALSE(data.readAll().contains(kPassword.toUtf8()));
    // In SQLite's WAL mode, recent writes may still sit in the -wal file beside the database. That
    // file is searched too whenever it exists.
    QFile wal(s_settings->dataFile + QStringLiteral("-wal"));
    if (wal.open(QIODevice::ReadOnly)) {
        EXPECT_FALSE(wal.readAll().contains(kPassword.toUtf8()));
    }
}

// carlos on company 1 is refused both install and remove. Company 1 still having its seeded
// certificate afterwards shows the refused remove changed nothing.
TEST_F(Certificates, OnlyProfilesWithTheFunctionInstallOrRemove)
{
    const QString finance = token(QStringLiteral("carlos"), 1);
    const QJsonObject saved = save(base64Of("ok.pfx"), kPassword, finance);
    EXPECT_FALSE(isOk(saved));
    const QJsonObject removed = call(QStringLiteral("certificado.remover"), {}, finance);
    EXPECT_FALSE(isOk(removed));
    EXPECT_TRUE(info(token(QStringLiteral("admin"), 1)).value(QStringLiteral("tem_certificado")).toBool());
}

// Company 2 starts without a certificate, so it gets one first. The second remove, with nothing
// left to remove, must still answer ok.
TEST_F(Certificates, RemovingTwiceIsNoError)
{
    const QString company2 = token(QStringLiteral("admin"), 2);
    ASSERT_TRUE(isOk(save(base64Of("ok.pfx"), kPassword, company2)));
    EXPECT_TRUE(isOk(call(QStringLiteral("certificado.remover"), {}, company2)));
    EXPECT_TRUE(isOk(call(QStringLiteral("certificado.remover"), {}, company2)));
    EXPECT_FALSE(info(company2).value(QStringLiteral("tem_certificado")).toBool());
}

// No connection may reach the listener named in orvalafiscal_url. The answers must come from the
// simulation driven by sefazStopped.
TEST_F(Certificates, TheStatusServiceIsSimulatedAndTheGivenAddressNeverContacted)
{
    // A listener standing in for an internal address a client might name.
    QTcpServer internal;
    // Listening without a port picks any free one; serverPort reads it back for the URL.
    ASSERT_TRUE(internal.listen(QHostAddress::LocalHost));
    const QString url = QStringLiteral("http://127.0.0.1:%1").arg(internal.serverPort());
    // RJ is marked stopped with status 108 and BA with 109. MG and company 1's own state answer
    // 107.
    s_settings->sefazStopped = {{QStringLiteral("RJ"), 108}, {QStringLiteral("BA"), 109}};

    // A null uf means the key is not sent at all. The number 35 and lower-case "sp" must be
    // refused like unknown text. Company 2 has no certificate, so its request is refused even
    // though SP is a valid state.
    const struct
    {
        const char *what;
        int empresa;
        QJsonValue uf;
        bool ok;
        QString message;
        int cStat;
        bool online;
    } cases[] = {
        {"the company's state when none is given", 1, QJsonValue(), true, QStringLiteral("Serviço em Operação"), 107,
         true},
        {"a state in operation", 1, QStringLiteral("MG"), true, QStringLiteral("Serviço em Operação"), 107, true},
        {"stopped for a short while", 1, QStringLiteral("RJ"), true,
         QStringLiteral("Serviço Paralisado Momentaneamente (curto prazo)"), 108, false},
        {"stopped without forecast", 1, QStringLiteral("BA"), true, QStringLiteral("Serviço Paralisado sem Previsão"),
         109, false},
        {"not a state", 1, QStringLiteral("XX"), false, QStringLiteral("UF inválida"), 0, false},
        {"lower case is not a state", 1, QStringLiteral("sp"), false, QStringLiteral("UF inválida"), 0, false},
        {"a number", 1, 35, false, QStringLiteral("UF inválida"), 0, false},
        {"no certificate", 2, QStringLiteral("SP"), false, QStringLiteral("Certificado digital não configurado"), 0,
         false},
    };
    for (const auto &c : cases) {
        QJsonObject data{{QStringLiteral("orvalafiscal_url"), url}};
        // Leaving uf out is what makes the first case fall back to the company's own state.
        if (!c.uf.isNull())
            data.insert(QStringLiteral("uf"), c.uf);
        const QJsonObject answer =
            call(QStringLiteral("nfe.verificarservico"), data, token(QStringLiteral("admin"), c.empresa));
        EXPECT_EQ(isOk(answer), c.ok) << c.what;
        if (c.ok) {
            EXPECT_EQ(dataOf(answer).value(QStringLiteral("xMotivo")).toString(), c.message) << c.what;
            EXPECT_EQ(dataOf(answer).value(QStringLiteral("cStat")).toInt(), c.cStat) << c.what;
            EXPECT_EQ(dataOf(answer).value(QStringLiteral("online")).toBool(), c.online) << c.what;
        } else {
            EXPECT_EQ(messageOf(answer), c.message) << c.what;
        }
    }
    // Clears the stopped states so they do not carry over into later tests.
    s_settings->sefazStopped.clear();
    // Waits 200 ms for a connection that must not come; the call returns false on timeout.
    EXPECT_FALSE(internal.waitForNewConnection(200));
}

} // namespace
} // namespace orvala::test

// Against the system's real secret store. Skipped where none answers, except
// when ORVALA_REQUIRE_SECRET_STORE is set (the test script sets it, with a
// private keyring), where it must run.
#include "tests/services/fakebridge.h"
#include "ui/services/appstore.h"
#include "ui/services/keychainsecretstore.h"

#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

using namespace orvala;
using namespace orvala::test;

namespace {

// The probe writes a throwaway secret. If that fails, the test fails when
// ORVALA_REQUIRE_SECRET_STORE is set and is skipped otherwise, so machines without a secret store
// still pass.
class KeychainTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const Result<bool> probe = await(secrets.writeSecret(QStringLiteral("sonda"), QStringLiteral("x")));
        if (!probe.ok) {
            if (qEnvironmentVariableIsSet("ORVALA_REQUIRE_SECRET_STORE"))
                FAIL() << "secret store required but unavailable: " << probe.error.toStdString();
            GTEST_SKIP() << "Nenhum cofre de senhas do sistema respondeu (" << probe.error.toStdString()
                         << "); rode com scripts/test.sh para testar o cofre real.";
        }
        // The probe secret is deleted so that each test starts with an empty service.
        await(secrets.deleteSecret(QStringLiteral("sonda")));
    }

    // A service of its own, so that runs never meet each other's secrets.
    KeychainSecretStore secrets{QStringLiteral("OrvalaERP-teste-")
                                + QUuid::createUuid().toString(QUuid::WithoutBraces)};
};

} // namespace

TEST_F(KeychainTest, WritesReadsAndDeletesASecret)
{
    // A key that was never written reads back as an empty string, and the test checks only the
    // value, not ok.
    EXPECT_EQ(await(secrets.readSecret(QStringLiteral("perfil/x"))).value, QString()); // nothing yet
    ASSERT_TRUE(await(secrets.writeSecret(QStringLiteral("perfil/x"), QStringLiteral("sênha çom acentos"))).ok);
    const Result<QString> read = await(secrets.readSecret(QStringLiteral("perfil/x")));
    ASSERT_TRUE(read.ok) << read.error.toStdString();
    EXPECT_EQ(read.value, QStringLiteral("sênha çom acentos"));
    EXPECT_TRUE(await(secrets.deleteSecret(QStringLiteral("perfil/x"))).ok);
    EXPECT_EQ(await(secrets.readSecret(QStringLiteral("perfil/x"))).value, QString());
    // Deleting a key that is already gone still reports success.
    EXPECT_TRUE(await(secrets.deleteSecret(QStringLiteral("perfil/x"))).ok); // already gone
}

TEST_F(KeychainTest, StoreKeepsAProfilePasswordAcrossARestart)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(AppStore::fileName());
    QString id;
    {
        AppStore store(secrets, file);
        ConnectionProfile p;
        p.nome = QStringLiteral("Matriz");
        p.senha = QStringLiteral("s3nha-do-cofre");
        p.salvarSenha = true;
        id = store.addProfile(p);
        // addProfile stores the password in the secret store asynchronously, so the test polls
        // until the stored value matches.
        ASSERT_TRUE(spinUntil([&] { return await(secrets.readSecret(AppStore::secretKey(id))).value == p.senha; }));
    }
    // A second AppStore on the same file stands for a restart. restore() must bring the password
    // back for the same profile id.
    AppStore again(secrets, file);
    await(again.restore());
    EXPECT_EQ(again.profile(id)->senha, QStringLiteral("s3nha-do-cofre"));
    again.deleteProfile(id);
    // deleteProfile also removes the secret asynchronously, so the test polls until reading it
    // returns empty.
    ASSERT_TRUE(spinUntil([&] { return await(secrets.readSecret(AppStore::secretKey(id))).value.isEmpty(); }));
}

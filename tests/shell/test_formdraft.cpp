#include "tests/shell/draftform.h"
#include "tests/support/viewharness.h"
#include "ui/services/clientlog.h"
#include "ui/services/draftstore.h"
#include "ui/shell/widgets/callout.h"
#include "ui/shell/widgets/formdraft.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvala;
using namespace orvala::test;

namespace {

class FormDraftTest : public ::testing::Test
{
protected:
    FormDraftTest()
    {
        FormDraft::setDelayForTesting(10);
        host.resize(900, 700);
        host.show();
        store = new DraftStore(folder(), log, &host);
        store->setScope(QStringLiteral("perfil-1"), QStringLiteral("1"), QStringLiteral("ana"));
    }
    ~FormDraftTest() override { FormDraft::setDelayForTesting(-1); }

    QString folder() const { return dir.filePath(QStringLiteral("drafts")); }
    QString draftFile() const
    {
        return store->filePath(store->keyFor(QStringLiteral("draftTestForm"), QStringLiteral("novo")));
    }
    QByteArray draftBytes() const
    {
        QFile file(draftFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Lets the store finish what it was asked and its answers arrive.
    void drain()
    {
        store->waitForWrites();
        settle();
    }
    DraftTestForm *openForm()
    {
        auto *form = new DraftTestForm(&host);
        form->setAttribute(Qt::WA_DeleteOnClose);
        form->show();
        drain();
        return form;
    }
    int logLines(const QString &part) const
    {
        int n = 0;
        for (const LogEntry &entry : log.getEntries())
            n += entry.msg.contains(part) ? 1 : 0;
        return n;
    }

    QTemporaryDir dir;
    ClientLog log;
    QWidget host;
    DraftStore *store = nullptr;
};

} // namespace

// A real process types into the form and is killed (SIGKILL) once the draft
// delay has passed: the same form opened again offers the draft, and
// restoring it brings every field back, while the password and the secret
// field never reached the file.
TEST_F(FormDraftTest, KilledProcessLosesNothingTypedAndNoSecretReachesTheFile)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QStringLiteral(ORVALA_DRAFT_CHILD), {folder()});
    ASSERT_TRUE(child.waitForStarted());
    QByteArray said;
    ASSERT_TRUE(spinUntil([&] {
        said += child.readAllStandardOutput();
        return said.contains("typed");
    }));
    // The last thing typed is on disk a draft delay later.
    ASSERT_TRUE(spinUntil([&] { return draftBytes().contains("porca"); }));
    child.kill();
    ASSERT_TRUE(child.waitForFinished());
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);

    const QByteArray bytes = draftBytes();
    EXPECT_TRUE(bytes.contains("Boa Vista"));
    EXPECT_FALSE(bytes.contains("s3nha-secreta"));
    EXPECT_FALSE(bytes.contains("chave-privada-123"));
    EXPECT_EQ(QFile::permissions(draftFile()) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);

    DraftTestForm *form = openForm();
    ASSERT_TRUE(form->draft()->offer()->isVisible());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Rascunho de \\d\\d/\\d\\d \\d\\d:\\d\\d encontrado$"))
                    .match(form->draft()->offer()->title())
                    .hasMatch())
        << form->draft()->offer()->title().toStdString();
    EXPECT_EQ(form->values().at(0), QString()); // nothing until the operator chooses
    form->draft()->restoreButton()->click();
    settle();
    EXPECT_FALSE(form->draft()->offer()->isVisible());
    EXPECT_EQ(form->values(), kTypedValues);
    EXPECT_EQ(form->password->text(), QString());
    EXPECT_EQ(form->token->text(), QString());
    EXPECT_TRUE(form->isDirty());
}

// A draft goes from the disk when the operator discards it in the offer,
// answers "Sim" to discarding the changes on closing, or saves the form.
TEST_F(FormDraftTest, DiscardedOrSavedDraftIsGoneFromDisk)
{
    auto typeAndKeep = [&] {
        DraftTestForm *form = openForm();
        form->type();
        EXPECT_TRUE(spinUntil([&] { return draftBytes().contains("porca"); }));
        return form;
    };

    // "Descartar" in the offer; what is typed afterwards is the new draft.
    DraftTestForm *first = typeAndKeep();
    first->markClean();
    first->close();
    settle();
    DraftTestForm *second = openForm();
    ASSERT_TRUE(second->draft()->offer()->isVisible());
    second->draft()->discardButton()->click();
    drain();
    EXPECT_FALSE(QFile::exists(draftFile()));
    EXPECT_FALSE(second->draft()->offer()->isVisible());
    QTest::keyClicks(second->name, QStringLiteral("Novo nome"));
    ASSERT_TRUE(spinUntil([&] { return draftBytes().contains("Novo nome"); }));

    // Closing and answering "Sim" to "Descartar as alterações não salvas?".
    second->reject();
    ASSERT_TRUE(answerConfirmation(second, true));
    drain();
    EXPECT_FALSE(QFile::exists(draftFile()));

    // A successful save.
    ViewHarness h;
    DraftTestForm *third = typeAndKeep();
    bool accepted = false;
    QObject::connect(third, &QDialog::accepted, [&] { accepted = true; });
    third->save(h.catalogue.caixaNovo({}), QStringLiteral("Salvando..."), QStringLiteral("Erro"), {});
    h.ok(0);
    drain();
    EXPECT_FALSE(QFile::exists(draftFile()));
    EXPECT_TRUE(accepted);
}

// While a saved draft waits for the operator's answer, new typing does not
// overwrite it; closing the form without a word keeps it for next time.
TEST_F(FormDraftTest, UnansweredDraftIsNeverOverwritten)
{
    DraftTestForm *first = openForm();
    first->type();
    ASSERT_TRUE(spinUntil([&] { return draftBytes().contains("porca"); }));
    first->markClean();
    first->close();
    settle();

    DraftTestForm *second = openForm();
    ASSERT_TRUE(second->draft()->offer()->isVisible());
    QTest::keyClicks(second->name, QStringLiteral("Outro"));
    spinFor(60);
    drain();
    EXPECT_TRUE(draftBytes().contains("Boa Vista"));
    EXPECT_FALSE(draftBytes().contains("Outro"));
}

// A damaged draft is dropped with one line in the log; the form opens
// without an offer and its new typing is kept as usual.
TEST_F(FormDraftTest, DamagedDraftIsDroppedWithOneLogLine)
{
    ASSERT_TRUE(QDir().mkpath(folder()));
    for (const QByteArray &damage : {QByteArray("{\"version\":1,\"values\":"), QByteArray("[1,2,3]"),
                                     QByteArray("{\"version\":1,\"key\":{},\"savedAt\":\"ontem\",\"values\":{}}")}) {
        SCOPED_TRACE(damage.toStdString());
        const int before = logLines(QStringLiteral("Rascunho danificado"));
        QFile file(draftFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(damage);
        file.close();

        DraftTestForm *form = openForm();
        EXPECT_FALSE(form->draft()->offer()->isVisible());
        EXPECT_FALSE(QFile::exists(draftFile()));
        EXPECT_EQ(logLines(QStringLiteral("Rascunho danificado")), before + 1);
        QTest::keyClicks(form->name, QStringLiteral("Depois"));
        EXPECT_TRUE(spinUntil([&] { return draftBytes().contains("Depois"); }));
        EXPECT_TRUE(form->submitButton()->isEnabled());
        form->markClean();
        form->close();
        drain();
        QFile::remove(draftFile());
    }
}

// A folder that cannot be written: one warning in the form (and one log
// line), however many times the draft is tried, and the form goes on.
TEST_F(FormDraftTest, UnwritableStoreWarnsOnceAndTheFormKeepsWorking)
{
    QFile blocker(folder()); // a file where the folder should be
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    DraftTestForm *form = openForm();
    EXPECT_FALSE(form->draft()->warning()->isVisible());
    QTest::keyClicks(form->name, QStringLiteral("Primeiro"));
    ASSERT_TRUE(spinUntil([&] { return form->draft()->warning()->isVisible(); }));
    QTest::keyClicks(form->name, QStringLiteral(" e segundo"));
    spinFor(60);
    drain();
    EXPECT_EQ(form->findChildren<QLabel *>(QStringLiteral("draftWarning")).size(), 1);
    EXPECT_TRUE(form->draft()->warning()->text().startsWith(QStringLiteral("Não foi possível guardar o rascunho")));
    EXPECT_EQ(logLines(QStringLiteral("Rascunho: não foi possível gravar")), 1);
    EXPECT_EQ(form->name->text(), QStringLiteral("Primeiro e segundo"));
    EXPECT_TRUE(form->submitButton()->isEnabled());
}

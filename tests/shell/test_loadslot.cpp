/*
 * Tests LoadSlot, which runs a request and hands its answer to an apply callback, together with
 * the LoadErrorBox that shows its loading and error states. A fixture parents both to one widget
 * and drives a fake catalogue through ViewHarness, which answers, refuses or fails sent calls by
 * index. The tests cover overlapping loads where only the newest is applied, refusal and failure
 * texts with retry, and answers dropped after cancel or destruction. They also cover apply
 * starting a new load and apply rejecting an answer.
 */
#include "tests/support/viewharness.h"
#include "ui/shell/widgets/loaderrorbox.h"
#include "ui/shell/widgets/loadslot.h"

#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

using namespace orvala;
using namespace orvala::test;

namespace {

class LoadSlotTest : public ::testing::Test
{
protected:
    // Slot and box are children of widget, so resetting widget destroys both. The second LoadSlot
    // argument is the fallback error text for a refusal or rejection that has none.
    LoadSlotTest()
    {
        widget = std::make_unique<QWidget>();
        slot = new LoadSlot(widget.get(), QStringLiteral("Erro ao carregar coisas"));
        box = new LoadErrorBox(slot, widget.get(), QStringLiteral("coisaError"));
        box->setLoadingText(QStringLiteral("Carregando..."));
    }

    // Loads `busca`; applied answers are appended to `applied`.
    void load(const QString &busca)
    {
        // The request lambda sends coisa.listar with the search text, and the apply lambda records
        // "search:nome". That record shows which load's answer was applied and with what data.
        slot->load(
            [this, busca] {
                return h.catalogue.send(QStringLiteral("coisa"), QStringLiteral("listar"),
                                        QJsonObject{{"busca", busca}});
            },
            [this, busca](const ServerAnswer &answer) {
                applied.append(busca + QLatin1Char(':') + answer.data().value(u"nome").toString());
            });
    }
    bool errorShown() const
    {
        // The red box is made when first needed.
        const QWidget *frame = box->findChild<QWidget *>(QStringLiteral("loadErrorFrame"));
        return frame && frame->isVisibleTo(widget.get());
    }
    bool loadingShown() const
    {
        // Visibility is checked relative to widget, which is never shown, so plain isVisible would
        // report false for every child.
        return box->findChild<QLabel *>(QStringLiteral("loadLoading"))->isVisibleTo(widget.get());
    }
    QPushButton *retry() const { return box->findChild<QPushButton *>(QStringLiteral("loadRetry")); }

    ViewHarness h;
    std::unique_ptr<QWidget> widget;
    LoadSlot *slot = nullptr;
    LoadErrorBox *box = nullptr;
    QStringList applied;
};

} // namespace

TEST_F(LoadSlotTest, TheNewestOfTwoOverlappingLoadsWinsInEitherAnswerOrder)
{
    for (const bool olderFirst : {true, false}) {
        SCOPED_TRACE(olderFirst ? "older answer first" : "older answer last");
        applied.clear();
        // The harness keeps every send across both iterations, so answer indices are offset by the
        // count before this round.
        const int base = h.sends().size();
        load(QStringLiteral("ab"));
        load(QStringLiteral("abc"));
        ASSERT_EQ(h.sends().size(), base + 2);
        if (olderFirst) {
            h.ok(base, QJsonObject{{"nome", "velho"}});
            EXPECT_TRUE(slot->isLoading()) << "an old answer does not end the newer load";
            h.ok(base + 1, QJsonObject{{"nome", "novo"}});
        } else {
            h.ok(base + 1, QJsonObject{{"nome", "novo"}});
            h.ok(base, QJsonObject{{"nome", "velho"}});
        }
        // In both orders only the newer search is applied; the older answer is dropped even when
        // it arrives last.
        EXPECT_EQ(applied, QStringList{QStringLiteral("abc:novo")});
        EXPECT_EQ(slot->state(), LoadSlot::State::Loaded);
        EXPECT_FALSE(loadingShown());
    }
}

TEST_F(LoadSlotTest, ARefusalShowsItsMessageWithRetryAndTheRetrySendsTheSameRequestAgain)
{
    load(QStringLiteral("x"));
    EXPECT_TRUE(loadingShown());
    EXPECT_FALSE(errorShown());
    h.refuse(0, QStringLiteral("Sem permissão para <b>coisas</b>"));
    EXPECT_EQ(slot->state(), LoadSlot::State::Failed);
    EXPECT_TRUE(errorShown());
    EXPECT_FALSE(loadingShown());
    EXPECT_EQ(box->errorText(), QStringLiteral("Sem permissão para <b>coisas</b>"));
    // The refusal text is shown as plain text, so its markup appears literally instead of as bold.
    EXPECT_EQ(box->findChild<QLabel *>(QStringLiteral("loadErrorText"))->textFormat(), Qt::PlainText);
    EXPECT_TRUE(applied.isEmpty()) << "a refusal is never applied as an empty result";

    retry()->click();
    // Retry repeats the last request lambda, so the second send carries identical parameters.
    ASSERT_EQ(h.count(QStringLiteral("coisa.listar")), 2);
    EXPECT_EQ(h.params(1), h.params(0));
    EXPECT_FALSE(errorShown()) << "the error goes while the retry runs";
    h.ok(1, QJsonObject{{"nome", "um"}});
    EXPECT_EQ(applied, QStringList{QStringLiteral("x:um")});
    EXPECT_FALSE(errorShown());
    EXPECT_FALSE(box->isVisibleTo(widget.get()));
}

TEST_F(LoadSlotTest, ARefusalWithoutMessageShowsTheFallbackAndAFailedCallItsErrorText)
{
    load(QStringLiteral("x"));
    h.refuse(0, QString());
    // An empty refusal message falls back to the text given to the slot's constructor.
    EXPECT_EQ(box->errorText(), QStringLiteral("Erro ao carregar coisas"));
    EXPECT_EQ(slot->errorKind(), ServerAnswer::Kind::Refused);

    retry()->click();
    h.fail(1);
    EXPECT_EQ(box->errorText(), kFailure);
    EXPECT_EQ(slot->errorKind(), ServerAnswer::Kind::Failed);

    // Turning off failed-call display hides the box's error, while the slot still keeps its error
    // state.
    box->setShowsFailedCalls(false);
    EXPECT_FALSE(errorShown()) << "a dashboard shows failed calls once, in its header";
    EXPECT_TRUE(slot->hasError());
}

TEST_F(LoadSlotTest, AnAnswerAfterCancelOrAfterTheWidgetIsGoneIsDropped)
{
    load(QStringLiteral("a"));
    slot->cancel();
    // Cancel returns the slot to Idle, so answer 0 arriving later must not reach apply.
    EXPECT_EQ(slot->state(), LoadSlot::State::Idle);
    h.ok(0, QJsonObject{{"nome", "tarde"}});
    EXPECT_TRUE(applied.isEmpty());

    // The counter lives in a shared_ptr so it can still be read after the slot and its lambda are
    // destroyed.
    auto calls = std::make_shared<int>(0);
    slot->load([this] { return h.catalogue.send(QStringLiteral("coisa"), QStringLiteral("listar")); },
               [calls](const ServerAnswer &) { ++*calls; });
    widget.reset(); // the panel closes with its slot while the answer is on its way
    h.ok(1, QJsonObject{{"nome", "tarde"}});
    EXPECT_EQ(*calls, 0);
}

TEST_F(LoadSlotTest, ApplyMayStartTheNextLoadOfTheSameSlot)
{
    QSignalSpy loadedSpy(slot, &LoadSlot::loaded);
    slot->load([this] { return h.catalogue.send(QStringLiteral("coisa"), QStringLiteral("listar")); },
               [this](const ServerAnswer &) { load(QStringLiteral("seguinte")); });
    h.ok(0);
    EXPECT_TRUE(slot->isLoading());
    // The loaded signal is held back while the follow-up load runs and fires once, after the
    // second answer.
    EXPECT_EQ(loadedSpy.count(), 0);
    h.ok(1, QJsonObject{{"nome", "b"}});
    EXPECT_EQ(applied, QStringList{QStringLiteral("seguinte:b")});
    EXPECT_EQ(loadedSpy.count(), 1);
}

TEST_F(LoadSlotTest, AnAnswerRejectedByApplyFailsWithItsTextAndIsNotLoaded)
{
    QSignalSpy loadedSpy(slot, &LoadSlot::loaded);
    QSignalSpy failedSpy(slot, &LoadSlot::failed);
    // Each call starts a load whose apply rejects any answer lacking an "itens" key, passing the
    // given text to reject.
    const auto rejectWhenEmpty = [this](const QString &text) {
        slot->load([this] { return h.catalogue.send(QStringLiteral("coisa"), QStringLiteral("listar")); },
                   [this, text](const ServerAnswer &answer) {
                       if (!answer.data().contains(u"itens"))
                           slot->reject(text);
                   });
    };
    rejectWhenEmpty(QStringLiteral("Resposta sem itens"));
    h.ok(0);
    EXPECT_TRUE(slot->hasError());
    EXPECT_EQ(slot->errorText(), QStringLiteral("Resposta sem itens"));
    EXPECT_EQ(box->errorText(), QStringLiteral("Resposta sem itens"));
    EXPECT_EQ(failedSpy.count(), 1);
    EXPECT_EQ(loadedSpy.count(), 0);
    // A rejected answer does not count as a first successful load.
    EXPECT_FALSE(slot->loadedOnce());

    rejectWhenEmpty({});
    h.ok(1);
    // An empty rejection text falls back to the constructor's text, as an empty refusal does.
    EXPECT_EQ(slot->errorText(), QStringLiteral("Erro ao carregar coisas"));
    rejectWhenEmpty({});
    h.ok(2, QJsonObject{{"itens", QJsonArray()}});
    // An accepted answer clears the earlier error and emits loaded once.
    EXPECT_FALSE(slot->hasError());
    EXPECT_EQ(loadedSpy.count(), 1);
}

#include "app/allmodules.h"
#include "tests/support/moduleharness.h"
#include "ui/shell/frame/moduleframe.h"
#include "ui/shell/frame/placeholderview.h"
#include "ui/shell/widgets/toasthost.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace orvala;
using orvala::test::ModuleHarness;

TEST(AllModules, ListsTheFiveModulesInOrderWithUniqueIds)
{
    ModuleHarness h;
    const QList<ModuleDescriptor> modules = allModules(h.context());
    QStringList ids;
    for (const ModuleDescriptor &module : modules) {
        ids.append(module.id);
        EXPECT_FALSE(module.name.isEmpty()) << module.id.toStdString();
        EXPECT_FALSE(module.items.isEmpty()) << module.id.toStdString();
        QSet<QString> itemIds;
        for (const MenuItem &item : module.items) {
            EXPECT_FALSE(item.id.isEmpty() || item.label.isEmpty() || item.icon.isEmpty())
                << QString(module.id + u'/' + item.id).toStdString();
            EXPECT_FALSE(item.id.contains(u'/'))
                << QString(module.id + u'/' + item.id).toStdString(); // "module/item" stays unambiguous
            EXPECT_TRUE(!itemIds.contains(item.id))
                << "item repetido: " << QString(module.id + u'/' + item.id).toStdString();
            itemIds.insert(item.id);
        }
    }
    EXPECT_EQ(ids, (QStringList{QStringLiteral("comercial"), QStringLiteral("compras"), QStringLiteral("estoque"),
                                QStringLiteral("financeiro"), QStringLiteral("setup")}));
}

// Every item of every module, opened in its frame against the scripted
// session: an item with a view builds it and loads through the context's
// catalogue, one without shows the placeholder. The answers are held until
// the views they were for are gone, then arrive as failures.
TEST(AllModules, EveryItemBuildsItsViewOrThePlaceholder)
{
    ModuleHarness h;
    QWidget window;
    window.resize(1280, 800);
    auto *toasts = new ToastHost(&window);
    const QList<ModuleDescriptor> modules = allModules(h.context(toasts));
    int ownViews = 0;
    for (const ModuleDescriptor &module : modules) {
        auto *frame = new ModuleFrame(module, QStringLiteral("Sol"), QStringLiteral("ana"), h.themes, &window);
        frame->resize(window.size());
        window.show();
        for (const MenuItem &item : module.items) {
            const int sendsBefore = int(h.sends().size());
            frame->selectItem(item.id);
            test::settle();
            const QString name = module.id + u'/' + item.id;
            QWidget *view = frame->currentView();
            ASSERT_NE(view, nullptr) << name.toStdString();
            EXPECT_EQ(qobject_cast<PlaceholderView *>(view) == nullptr, bool(item.view)) << name.toStdString();
            if (item.view) {
                ++ownViews;
                EXPECT_FALSE(view->objectName().isEmpty()) << name.toStdString();
                // Views that wait for the operator before asking anything.
                static const QStringList waiting{QStringLiteral("setup/sefaz"), QStringLiteral("comercial/relatorios"),
                                                 QStringLiteral("estoque/consulta"), QStringLiteral("estoque/codigos"),
                                                 QStringLiteral("estoque/relatorios")};
                if (!waiting.contains(name)) {
                    EXPECT_GT(h.sends().size(), sendsBefore) << name.toStdString() << " não carregou nada ao abrir";
                }
            }
        }
        delete frame;
        test::settle();
    }
    EXPECT_GE(ownViews, 3);

    // The answers for views already gone are dropped without harm.
    const auto pending = h.bridge.pending;
    for (const auto &promise : pending)
        fulfil(promise, Result<QJsonValue>::failure(test::kFailure));
    test::settle();
    EXPECT_TRUE(toasts->texts().isEmpty()) << toasts->texts().join(u'|').toStdString();
}

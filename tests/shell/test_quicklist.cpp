// The quick look-up list beside a field: what it sends to add and delete,
// and that refusals and failed loads show their text.

#include "tests/support/listfixture.h"
#include "ui/shell/widgets/quicklist.h"

#include <QJsonArray>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace orvala;
using namespace orvala::test;

namespace {

class QuickListTest : public ListFixture
{
protected:
    // Builds a QuickList over the Unidades spec: the list comes from produto.listarunidades, adds
    // go through und.novo by name, and deletes through und.excluir by cod. watchModels is run on
    // it before the list is returned.
    std::unique_ptr<QuickList> make()
    {
        QuickListSpec spec;
        spec.title = QStringLiteral("Unidades");
        spec.list = [](CommandCatalogue &c) { return c.produtoListarUnidades(); };
        spec.create = [](CommandCatalogue &c, const QString &nome) { return c.undNovo(nome); };
        spec.remove = [](CommandCatalogue &c, const QJsonValue &cod) { return c.undExcluir(cod); };
        auto list = std::make_unique<QuickList>(h.catalogue, spec);
        watchModels(list.get());
        return list;
    }
    // Gives each unit a cod counting from 1 in the order given. In units({"CX", "KG", "UN"}), KG
    // is cod 2.
    static QJsonObject units(std::initializer_list<const char *> names)
    {
        QJsonArray items;
        int cod = 0;
        for (const char *n : names)
            items.append(QJsonObject{{"cod", ++cod}, {"nome", QString::fromUtf8(n)}});
        return QJsonObject{{"items", items}};
    }
};

TEST_F(QuickListTest, AddsTheTrimmedNameAndDeletesAfterTheQuestion)
{
    auto list = make();
    list->show();
    QJsonArray seen;
    QObject::connect(list.get(), &QuickList::itemsChanged, [&](const QJsonArray &items) { seen = items; });
    list->reload();
    h.okLast(QStringLiteral("produto.listarunidades"), units({"UN", "KG"}));
    EXPECT_EQ(seen.size(), 2);
    // The placeholder is built from the spec's title, "Unidades", as "Novo " followed by the
    // lower-cased title.
    EXPECT_EQ(list->entry()->placeholderText(), QStringLiteral("Novo unidades…"));

    EXPECT_FALSE(list->addButton()->isEnabled()); // blank
    list->entry()->setText(QStringLiteral("   "));
    // A name of only spaces counts as blank after trimming, so Return sends nothing.
    QTest::keyClick(list->entry(), Qt::Key_Return);
    EXPECT_EQ(h.count(QStringLiteral("und.novo")), 0);

    list->entry()->setText(QStringLiteral("  CX "));
    QTest::keyClick(list->entry(), Qt::Key_Return);
    // add() right after Return finds a request already in flight, so und.novo is still counted
    // once and the button stays disabled.
    list->add(); // a second press while adding sends nothing
    ASSERT_EQ(h.count(QStringLiteral("und.novo")), 1);
    EXPECT_FALSE(list->addButton()->isEnabled());
    const QJsonObject sent = h.lastParams(QStringLiteral("und.novo"));
    EXPECT_EQ(sent.value(u"nome").toString(), QStringLiteral("CX"));
    // tipn "I" is sent although neither the spec nor the entry set it.
    EXPECT_EQ(sent.value(u"tipn").toString(), QStringLiteral("I"));
    h.okLast(QStringLiteral("und.novo"));
    EXPECT_TRUE(list->entry()->text().isEmpty());
    // After a successful add the list loads again, and the third unit reaches itemsChanged.
    h.okLast(QStringLiteral("produto.listarunidades"), units({"CX", "KG", "UN"}));
    EXPECT_EQ(seen.size(), 3);

    list->removeItem(2);
    QString question;
    ASSERT_TRUE(answerConfirmation(list.get(), true, &question));
    EXPECT_EQ(question, QStringLiteral("Excluir este item?"));
    EXPECT_EQ(h.lastParams(QStringLiteral("und.excluir")).value(u"cod").toInt(), 2);
    // While the delete is in flight, a second removeItem asks no question, so answerConfirmation
    // finds none.
    list->removeItem(2); // busy: not asked again
    EXPECT_FALSE(answerConfirmation(list.get(), true));
    // A refusal's own message becomes the error text and makes the quickListError label visible.
    h.refuse(h.indexOf(QStringLiteral("und.excluir")), QStringLiteral("Unidade em uso por 3 produto(s)"));
    EXPECT_EQ(list->errorText(), QStringLiteral("Unidade em uso por 3 produto(s)"));
    EXPECT_TRUE(shown(list.get(), "quickListError"));
}

TEST_F(QuickListTest, ARefusedAddKeepsTheEntryAndAFailedLoadSaysSo)
{
    auto list = make();
    list->show();
    list->reload();
    h.fail(h.indexOf(QStringLiteral("produto.listarunidades")));
    // A failed load shows the failure text, and the empty-list label stays hidden, so an error is
    // not mistaken for an empty table.
    EXPECT_EQ(list->errorText(), kFailure);
    EXPECT_FALSE(shown(list.get(), "quickListEmpty")); // not "Nenhum item" after a failure

    list->entry()->setText(QStringLiteral("UN"));
    list->add();
    h.refuse(h.indexOf(QStringLiteral("und.novo")), QStringLiteral("Já existe uma unidade com este nome"));
    // A refused add keeps the typed name and re-enables the button, so the user can correct it and
    // retry.
    EXPECT_EQ(list->entry()->text(), QStringLiteral("UN"));
    EXPECT_EQ(label(list.get(), "quickListError"), QStringLiteral("Já existe uma unidade com este nome"));
    EXPECT_TRUE(list->addButton()->isEnabled());
}

} // namespace

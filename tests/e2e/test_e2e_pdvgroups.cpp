// "Grupos no PDV" against the real demo server: a group hidden from the
// point of sale and shown again.

#include "tests/e2e/loggedinsession.h"
#include "ui/sales/pdvgroupsview.h"
#include "ui/shell/widgets/jsontext.h"
#include "ui/shell/widgets/pagedlist.h"
#include "ui/shell/widgets/statcard.h"

using namespace orvala;
using orvala::test::spinUntil;

namespace {

using EndToEndPdvGroups = test::LoggedInSession;

} // namespace

TEST_F(EndToEndPdvGroups, AGroupHiddenLeavesThePointOfSaleAndComesBack)
{
    // The view is shown at a fixed size. The wait then ends once it holds at least one group, and
    // on timeout it prints the list's error text.
    sales::PdvGroupsView view(catalogue, nullptr);
    view.resize(1280, 800);
    view.show();
    ASSERT_TRUE(spinUntil([&] { return !view.groups().isEmpty(); })) << view.list()->errorText().toStdString();
    // Counts the groups that the point-of-sale command returns, read straight from the server
    // rather than from the view, so each toggle is checked on both sides.
    const auto groupsForThePointOfSale = [this] {
        return command(catalogue.send(QStringLiteral("pdv"), QStringLiteral("listarGrupos")))
            .value(u"data")
            .toObject()
            .value(u"grupos")
            .toArray()
            .size();
    };
    const QJsonObject first = view.groups().first().toObject();
    const int cod = first.value(u"cod").toInt();
    // The first group must start out visible; otherwise the first toggle would show it and every
    // count below would go the other way.
    ASSERT_TRUE(first.value(u"pdvfood").toBool());
    const qsizetype shown = groupsForThePointOfSale();
    const QString visibleBefore = view.findChild<StatCard *>(QStringLiteral("pdvGroupsVisible"))->value();

    // The wait on isSwitching(cod) covers the round trip. Only after it are the row flag, the
    // visible-groups card and the server's list compared, each expected one lower.
    view.toggle(cod);
    ASSERT_TRUE(spinUntil([&] { return !view.isSwitching(cod); }));
    EXPECT_FALSE(view.groups().first().toObject().value(u"pdvfood").toBool());
    EXPECT_EQ(view.findChild<StatCard *>(QStringLiteral("pdvGroupsVisible"))->value(),
              QString::number(visibleBefore.toInt() - 1));
    EXPECT_EQ(groupsForThePointOfSale(), shown - 1);

    // The second toggle restores the demo data, so the server's count returns to its value from
    // before the test.
    view.toggle(cod);
    ASSERT_TRUE(spinUntil([&] { return !view.isSwitching(cod); }));
    EXPECT_TRUE(view.groups().first().toObject().value(u"pdvfood").toBool());
    EXPECT_EQ(groupsForThePointOfSale(), shown);
}

/*
 * Checks that RowTablePanel first shows its loading text, then either a table of the rows or a
 * single status line, depending on how the harness answers the request that `load` sent. Each case
 * builds its own harness and panel. It finds the sent request by its command name and answers it
 * with rows, an empty list, a refusal with or without a message, or a failed call. A second test
 * closes the panel before answering and checks that the late answer changes nothing.
 */
#include "tests/support/viewharness.h"
#include "ui/shell/widgets/rowtablepanel.h"
#include "ui/shell/widgets/tablefit.h"

#include <QJsonArray>
#include <QTableView>

#include <gtest/gtest.h>

#include <memory>

using namespace orvala;
using namespace orvala::test;

namespace {

// One way of answering the request, paired with the status line the panel must show afterwards; an
// empty status means no status line is expected.
struct RowTableCase
{
    const char *name;
    int answer; // 0 rows, 1 no rows, 2 refused with a message, 3 refused without, 4 failed call
    QString status;
};

} // namespace

// One status line says loading, the error or that there are no rows; rows
// show in a table exactly as tall as they are.
TEST(RowTablePanel, TheStatusLineOrTheRowsInATableAsTallAsThem)
{
    // The name under which the harness records the panel's `send("pedido", "itens")`; `indexOf`
    // looks the request up by it.
    const QString command = QStringLiteral("pedido.itens");
    for (const RowTableCase &c :
         {RowTableCase{"rows", 0, QString()}, RowTableCase{"none", 1, QStringLiteral("Nenhum item")},
          RowTableCase{"refused", 2, QStringLiteral("Pedido de outra empresa")},
          RowTableCase{"refused, no message", 3, QStringLiteral("Erro ao carregar itens")},
          RowTableCase{"failed", 4, kFailure}}) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh harness and panel, so no request or answer from an earlier case
        // can reach this one.
        ViewHarness h;
        auto panel = std::make_unique<RowTablePanel>(
            QStringLiteral("items"), QList<JsonColumn>{JsonColumn(QStringLiteral("Produto"), QStringLiteral("nome"))},
            RowTableTexts{QStringLiteral("Carregando…"), QStringLiteral("Nenhum item"),
                          QStringLiteral("Erro ao carregar itens")});
        // The second argument names the answer field holding the rows, which is why the answers
        // below put their list under "itens".
        panel->load(h.catalogue.send(QStringLiteral("pedido"), QStringLiteral("itens")), QStringLiteral("itens"));
        panel->show();
        EXPECT_EQ(panel->statusText(), QStringLiteral("Carregando…"));
        // Answers are addressed by this index of the sent request.
        const int at = h.indexOf(command);
        const QJsonArray rows{QJsonObject{{"nome", "Arroz"}}, QJsonObject{{"nome", "Feijão"}},
                              QJsonObject{{"nome", "Café"}}};
        switch (c.answer) {
        case 0:
            h.ok(at, {{"itens", rows}});
            break;
        case 1:
            h.ok(at, {{"itens", QJsonArray()}});
            break;
        case 2:
            h.refuse(at, QStringLiteral("Pedido de outra empresa"));
            break;
        case 3:
            h.refuse(at, QString());
            break;
        default:
            h.fail(at);
        }
        EXPECT_EQ(panel->statusText(), c.status);
        // The table shows only when there are rows; an empty list (case 1) shows the "no rows"
        // status instead.
        EXPECT_EQ(panel->table()->isVisible(), c.answer == 0);
        if (c.answer == 0) {
            EXPECT_EQ(panel->model()->rowCount(), 3);
            // The table's height must be exactly the height `heightForRows` computes for its rows,
            // with no extra space.
            EXPECT_EQ(panel->table()->height(), heightForRows(panel->table()));
            // Every row fits: the last one ends inside the table.
            EXPECT_LE(panel->table()->rowViewportPosition(2) + panel->table()->rowHeight(2),
                      panel->table()->viewport()->height());
        }
    }
}

// An answer that arrives after the row was closed is dropped.
TEST(RowTablePanel, AnAnswerAfterTheRowClosedIsDropped)
{
    ViewHarness h;
    RowTablePanel panel(QStringLiteral("items"), {JsonColumn(QStringLiteral("Produto"), QStringLiteral("nome"))},
                        {QStringLiteral("Carregando…"), QStringLiteral("Nenhum item"), QStringLiteral("Erro")});
    panel.load(h.catalogue.send(QStringLiteral("pedido"), QStringLiteral("itens")), QStringLiteral("itens"));
    panel.closePanel();
    // This answer arrives after `closePanel`, so the model must stay empty and the loading text
    // must stay.
    h.okLast(QStringLiteral("pedido.itens"), {{"itens", QJsonArray{QJsonObject{{"nome", "Arroz"}}}}});
    EXPECT_EQ(panel.model()->rowCount(), 0);
    EXPECT_EQ(panel.statusText(), QStringLiteral("Carregando…"));
}

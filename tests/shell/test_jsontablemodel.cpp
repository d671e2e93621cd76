#include "ui/shell/widgets/jsontablemodel.h"
#include "ui/shell/widgets/jsontext.h"

#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QPersistentModelIndex>

#include <gtest/gtest.h>

using namespace orvala;

namespace {

QJsonArray rows()
{
    return QJsonArray{
        QJsonObject{{"cod", 3}, {"nome", "Érica"}, {"vlr", 1234.5}},
        QJsonObject{{"cod", 10}, {"nome", "bruno"}, {"vlr", 99}},
        QJsonObject{{"cod", 2}, {"vlr", 100000}},
        QJsonObject{{"cod", 25}, {"nome", "Ana"}, {"vlr", -5}},
    };
}

QList<JsonColumn> columns()
{
    return {
        JsonColumn(QStringLiteral("Cód."), QStringLiteral("cod"), {}, true),
        JsonColumn(QStringLiteral("Nome"), QStringLiteral("nome"), {}, true),
        JsonColumn(QStringLiteral("Valor"), QStringLiteral("vlr"), {}, true),
        JsonColumn(QStringLiteral("Obs"), QStringLiteral("obs")),
    };
}

QStringList column(const JsonTableModel &model, int c)
{
    QStringList out;
    for (int r = 0; r < model.rowCount(); ++r)
        out.append(model.data(model.index(r, c)).toString());
    return out;
}

} // namespace

TEST(JsonTableModel, SortsThePageNumbersByValueTextInPortugueseOrderAbsentAsEmpty)
{
    JsonTableModel model(columns());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setRows(rows());
    EXPECT_EQ(column(model, 0), (QStringList{"3", "10", "2", "25"}));

    model.toggleSort(0); // numbers by value, not as text ("10" < "2")
    EXPECT_EQ(column(model, 0), (QStringList{"2", "3", "10", "25"}));
    model.toggleSort(0);
    EXPECT_EQ(column(model, 0), (QStringList{"25", "10", "3", "2"}));

    model.toggleSort(1); // pt-BR collation: accents and case do not push a name to the end; absent first
    EXPECT_EQ(column(model, 1), (QStringList{"", "Ana", "bruno", "Érica"}));
    model.toggleSort(2);
    EXPECT_EQ(column(model, 2), (QStringList{"-5", "99", "1234.5", "100000"}));

    // The sort stays in force for the next page.
    model.setRows(QJsonArray{QJsonObject{{"vlr", 7}}, QJsonObject{{"vlr", 3}}});
    EXPECT_EQ(column(model, 2), (QStringList{"3", "7"}));
}

TEST(JsonTableModel, HeadersCarryTheSortMarksAndUnsortableColumnsIgnoreClicks)
{
    JsonTableModel model(columns());
    model.setRows(rows());
    auto header = [&](int c) { return model.headerData(c, Qt::Horizontal).toString(); };
    EXPECT_EQ(header(0), QStringLiteral("Cód. ↕"));
    EXPECT_EQ(header(3), QStringLiteral("Obs"));
    model.toggleSort(1);
    EXPECT_EQ(header(1), QStringLiteral("Nome ↑"));
    EXPECT_EQ(header(0), QStringLiteral("Cód. ↕"));
    model.toggleSort(1);
    EXPECT_EQ(header(1), QStringLiteral("Nome ↓"));
    model.toggleSort(3);
    EXPECT_EQ(model.sortColumn(), 1);
    EXPECT_EQ(header(3), QStringLiteral("Obs"));
}

TEST(JsonTableModel, PlaceholdersStandInWhileLoadingAndTheRowsComeBack)
{
    JsonTableModel model(columns());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setRows(rows());
    model.setPlaceholderRows(8);
    EXPECT_EQ(model.rowCount(), 8);
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), QString());
    EXPECT_EQ(model.sourceRow(0), JsonTableModel::kNoRow);
    model.setPlaceholderRows(0);
    EXPECT_EQ(model.rowCount(), 4);
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), QStringLiteral("Érica"));
}

TEST(JsonTableModel, TheDetailRowFollowsItsRowThroughSorting)
{
    JsonTableModel model(columns());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setRows(rows());
    model.setExpanded(1); // cod 10, shown second
    EXPECT_EQ(model.rowCount(), 5);
    EXPECT_EQ(model.detailViewRow(), 2);
    EXPECT_TRUE(model.data(model.index(2, 0), JsonTableModel::DetailRowRole).toBool());
    EXPECT_EQ(model.rowAt(3).value("cod").toInt(), 2);

    QPersistentModelIndex detail(model.index(2, 0));
    QPersistentModelIndex ana(model.index(4, 1));
    model.toggleSort(0); // 2, 3, 10, [detail], 25
    EXPECT_EQ(model.detailViewRow(), 3);
    EXPECT_EQ(detail.row(), 3);
    EXPECT_EQ(ana.row(), 4);
    EXPECT_EQ(model.rowAt(2).value("cod").toInt(), 10);
    EXPECT_EQ(model.viewRow(3), 4);

    model.setExpanded(JsonTableModel::kNoRow);
    EXPECT_EQ(model.rowCount(), 4);
    EXPECT_FALSE(detail.isValid());
}

TEST(JsonTableModel, FormattersColoursAndTotals)
{
    QList<JsonColumn> cols = {JsonColumn(
        QStringLiteral("Nome"), QStringLiteral("nome"), [](const QJsonObject &r) { return r.value("nome").toString(); },
        false, {}, [](const QJsonObject &r) { return r.value("ok").toBool() ? Tone::Success : Tone::Neutral; })};
    JsonTableModel model(cols);
    model.setRows(QJsonArray{QJsonObject{{"nome", "<b>x</b>"}, {"ok", true}, {"v", "12.5"}},
                             QJsonObject{{"nome", "y"}, {"v", 2}}});
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), QStringLiteral("<b>x</b>"));
    EXPECT_FALSE(model.data(model.index(0, 0), Qt::ToolTipRole).isValid()); // a tool tip would render it
    EXPECT_TRUE(model.data(model.index(0, 0), Qt::ForegroundRole).value<QColor>().isValid());
    EXPECT_FALSE(model.data(model.index(1, 0), Qt::ForegroundRole).isValid());
    model.setDimmed([](const QJsonObject &r) { return r.value("nome") == "y"; });
    EXPECT_LT(model.data(model.index(1, 0), Qt::ForegroundRole).value<QColor>().alphaF(), 0.6);
    EXPECT_DOUBLE_EQ(model.sum(QStringLiteral("v")), 14.5);
    EXPECT_EQ(json::text(QJsonValue(3.0)), QStringLiteral("3"));
    EXPECT_EQ(json::text(QJsonValue()), QString());
}

#include "tests/support/spin.h"
#include "ui/shell/widgets/jsontablemodel.h"
#include "ui/shell/widgets/jsontext.h"

#include <QAbstractItemModelTester>
#include <QCollator>
#include <QFont>
#include <QIcon>
#include <QJsonArray>
#include <QPersistentModelIndex>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>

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

// The keys computed once per row must order rows exactly as comparing the
// values does: pt-BR collation without case for text, numbers (and texts
// holding only a number) by value, numbers before texts.
TEST(JsonTableModel, SortKeysOrderRowsExactlyAsTheCollationAndNumbersDo)
{
    {
        // A column mixing numbers and texts has one consistent order (as
        // texts, "9" < "10" < "5a" < "9" went round in a circle).
        JsonTableModel mixed({JsonColumn(QStringLiteral("Código"), QStringLiteral("v"))});
        const QJsonValue nine(QStringLiteral("9")), ten(QStringLiteral("10")), text(QStringLiteral("5a"));
        EXPECT_LT(mixed.compare(nine, ten), 0);
        EXPECT_LT(mixed.compare(ten, text), 0);
        EXPECT_LT(mixed.compare(nine, text), 0);
        EXPECT_GT(mixed.compare(text, QJsonValue(42)), 0);
    }
    const QJsonArray values{
        "Érica",    "erica",    "Erica",  "ébano", "Ebano", "ação",   "acao",  "Açúcar", "açougue", "Zé",
        "zebra",    "Ângela",   "angela", "Ana",   "ana",   "Óculos", "ovo",   "ônibus", "Über",    "uva",
        "São João", "Sao Joao", "saúde",  "sabão", "",      " ",      "10",    "9",      "9.5",     "-2",
        "+3",       "007",      "10a",    "a10",   "a9",    "A9",     "1.2.3", 42,       -1.5,      0,
        "Çedilha",  "cedilha",  "ñandu",  "nandu", "Ordem", "ordem",  "ª",     "º",      "x-y",     "x y",
    };
    QJsonArray table;
    for (qsizetype i = 0; i < values.size(); ++i)
        table.append(QJsonObject{{"cod", int(i)}, {"v", values.at(i)}});
    table.append(QJsonObject{{"cod", int(values.size())}}); // absent: empty text

    JsonTableModel model({JsonColumn(QStringLiteral("Cód."), QStringLiteral("cod"), {}, true),
                          JsonColumn(QStringLiteral("Valor"), QStringLiteral("v"), {}, true)});
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setRows(table);

    // The order compare() gives, pair by pair, on the source rows.
    auto expected = [&](Qt::SortOrder order) {
        QList<int> rows;
        for (int i = 0; i < table.size(); ++i)
            rows.append(i);
        std::stable_sort(rows.begin(), rows.end(), [&](int l, int r) {
            const int c = model.compare(table.at(l)[QStringLiteral("v")], table.at(r)[QStringLiteral("v")]);
            return order == Qt::AscendingOrder ? c < 0 : c > 0;
        });
        return rows;
    };
    auto shown = [&] {
        QList<int> rows;
        for (int r = 0; r < model.rowCount(); ++r)
            rows.append(model.sourceRow(r));
        return rows;
    };
    model.sortBy(1, Qt::AscendingOrder);
    EXPECT_EQ(shown(), expected(Qt::AscendingOrder));
    model.sortBy(1, Qt::DescendingOrder);
    EXPECT_EQ(shown(), expected(Qt::DescendingOrder));

    // A column of texts alone: the order of a pt-BR collator without case.
    QCollator collator{QLocale(QLocale::Portuguese, QLocale::Brazil)};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    QStringList texts{"Érica",    "erica",  "ébano",  "Ebano",   "ação",    "acao",   "Açúcar", "açougue", "Zé",
                      "zebra",    "Ângela", "angela", "Óculos",  "ovo",     "ônibus", "Über",   "uva",     "São João",
                      "Sao Joao", "saúde",  "sabão",  "Çedilha", "cedilha", "ñandu",  "nandu",  "x-y",     "x y"};
    QJsonArray textRows;
    for (const QString &t : texts)
        textRows.append(QJsonObject{{"v", t}});
    model.setRows(textRows);
    model.sortBy(1, Qt::AscendingOrder);
    std::stable_sort(texts.begin(), texts.end(),
                     [&](const QString &a, const QString &b) { return collator.compare(a, b) < 0; });
    QStringList sorted;
    for (int r = 0; r < model.rowCount(); ++r)
        sorted.append(model.data(model.index(r, 1)).toString());
    EXPECT_EQ(sorted, texts);
    // Accents and case never push a word past the next letter.
    EXPECT_LT(sorted.indexOf("Ângela"), sorted.indexOf("Ebano"));
    EXPECT_LT(sorted.indexOf("Über"), sorted.indexOf("x y"));

    // Numbers and numeric codes by value.
    model.setRows(QJsonArray{QJsonObject{{"v", "10"}}, QJsonObject{{"v", 9}}, QJsonObject{{"v", "-2"}},
                             QJsonObject{{"v", "9.5"}}, QJsonObject{{"v", "007"}}});
    QStringList numbers;
    for (int r = 0; r < model.rowCount(); ++r)
        numbers.append(model.data(model.index(r, 1)).toString());
    EXPECT_EQ(numbers, (QStringList{"-2", "007", "9", "9.5", "10"}));
}

// The detail row is found through the row's position, also after a sort and
// on a long list.
TEST(JsonTableModel, TheDetailRowIsWhereItsRowIsAfterSortingALongList)
{
    QJsonArray many;
    for (int i = 0; i < 5000; ++i)
        many.append(QJsonObject{{"cod", (i * 7919) % 5000}, {"nome", QStringLiteral("Nome %1").arg(i)}});
    JsonTableModel model(columns());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setRows(many);
    model.sortBy(0, Qt::DescendingOrder);
    ASSERT_TRUE(test::spinUntil([&] { return !model.isSorting(); }));
    const int source = 1234;
    model.setExpanded(source);
    const int at = model.viewRow(source);
    EXPECT_EQ(model.detailViewRow(), at + 1);
    EXPECT_TRUE(model.data(model.index(at + 1, 0), JsonTableModel::DetailRowRole).toBool());
    EXPECT_EQ(model.sourceRow(at), source);
    EXPECT_EQ(model.sourceRow(at + 1), JsonTableModel::kNoRow);
    EXPECT_EQ(model.viewRow(model.sourceRow(at + 2)), at + 2);
    EXPECT_EQ(model.rowCount(), 5001);
    // While the worker sorts, the rows and the detail keep their places; a
    // persistent index on the detail row follows it to the new place.
    QPersistentModelIndex detail(model.index(at + 1, 0));
    model.sortBy(0, Qt::AscendingOrder);
    EXPECT_TRUE(model.isSorting());
    EXPECT_EQ(model.detailViewRow(), at + 1);
    EXPECT_EQ(model.sortColumn(), 0);
    EXPECT_EQ(model.sortOrder(), Qt::AscendingOrder);
    ASSERT_TRUE(test::spinUntil([&] { return !model.isSorting(); }));
    EXPECT_EQ(model.detailViewRow(), model.viewRow(source) + 1);
    EXPECT_NE(model.detailViewRow(), at + 1);
    EXPECT_EQ(detail.row(), model.detailViewRow());
    EXPECT_TRUE(model.data(model.index(model.detailViewRow(), 0), JsonTableModel::DetailRowRole).toBool());
    for (int r = 0; r + 1 < model.rowCount(); ++r) { // ascending, the detail row skipped
        const int a = model.sourceRow(r), b = model.sourceRow(r + 1 == model.detailViewRow() ? r + 2 : r + 1);
        if (a != JsonTableModel::kNoRow && b != JsonTableModel::kNoRow) {
            ASSERT_LT(many.at(a)[QStringLiteral("cod")].toInt(), many.at(b)[QStringLiteral("cod")].toInt()) << r;
        }
    }
    EXPECT_EQ(model.viewRow(-1), JsonTableModel::kNoRow);
    EXPECT_EQ(model.viewRow(5000), JsonTableModel::kNoRow);
}

TEST(JsonTableModel, FindIdFollowsNewRowsANewIdFieldAndSorting)
{
    JsonTableModel model(columns());
    model.setIdField(QStringLiteral("cod"));
    model.setRows(rows());
    struct Case
    {
        const char *id;
        int source;
    };
    const Case first[] = {
        {"3", 0}, {"10", 1}, {"2", 2}, {"25", 3}, {"99", JsonTableModel::kNoRow}, {"", JsonTableModel::kNoRow}};
    for (const Case &c : first)
        EXPECT_EQ(model.findId(QString::fromLatin1(c.id)), c.source) << c.id;

    // Sorting moves rows on screen, not in rows(): the ids keep their rows.
    model.toggleSort(1);
    EXPECT_EQ(model.findId(QStringLiteral("25")), 3);

    // New rows: positions of the new set, a repeated id finds its first row,
    // an id gone finds nothing.
    model.setRows(QJsonArray{QJsonObject{{"cod", 25}}, QJsonObject{{"cod", 7}}, QJsonObject{{"cod", 25}}});
    EXPECT_EQ(model.findId(QStringLiteral("25")), 0);
    EXPECT_EQ(model.findId(QStringLiteral("7")), 1);
    EXPECT_EQ(model.findId(QStringLiteral("3")), JsonTableModel::kNoRow);

    // Another id field.
    model.setRows(rows());
    EXPECT_EQ(model.findId(QStringLiteral("Ana")), JsonTableModel::kNoRow);
    model.setIdField(QStringLiteral("nome"));
    EXPECT_EQ(model.findId(QStringLiteral("Ana")), 3);
    EXPECT_EQ(model.findId(QStringLiteral("25")), JsonTableModel::kNoRow);
    model.setIdField(QString());
    EXPECT_EQ(model.findId(QStringLiteral("Ana")), JsonTableModel::kNoRow);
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

namespace {

// Names with accents and case mixed (none of them a number alone, which
// would sort by value), `n` of them.
QJsonArray namedRows(int n, int seed)
{
    const QStringList stems{"Érica",   "erica",  "ébano",  "Ebano",  "ação", "Açúcar",   "Zé",
                            "zebra",   "Ângela", "Óculos", "ônibus", "Über", "São João", "sabão",
                            "Çedilha", "ñandu",  "x-y",    "x y",    "a10"};
    QJsonArray out;
    for (int i = 0; i < n; ++i) {
        const int k = (i * 7919 + seed) % (n * 3 + 1);
        out.append(QJsonObject{{"cod", i}, {"nome", QString(stems.at(k % stems.size()) + QString::number(k % 97))}});
    }
    return out;
}

// The source rows of `rows` ordered by a pt-BR collator without case,
// equal names keeping their order.
QList<int> collatorOrder(const QJsonArray &rows, Qt::SortOrder order)
{
    QCollator collator{QLocale(QLocale::Portuguese, QLocale::Brazil)};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    QList<int> out;
    for (int i = 0; i < rows.size(); ++i)
        out.append(i);
    std::stable_sort(out.begin(), out.end(), [&](int l, int r) {
        const int c = collator.compare(rows.at(l)[QStringLiteral("nome")].toString(),
                                       rows.at(r)[QStringLiteral("nome")].toString());
        return order == Qt::AscendingOrder ? c < 0 : c > 0;
    });
    return out;
}

QList<int> shownOrder(const JsonTableModel &model)
{
    QList<int> out;
    for (int r = 0; r < model.rowCount(); ++r)
        out.append(model.sourceRow(r));
    return out;
}

} // namespace

// A long list sorts on a worker; the order it takes is the collator's, and
// of two sorts asked for in a row only the newest is applied.
TEST(JsonTableModel, ABackgroundSortGivesTheCollatorOrderAndTheNewestSortWins)
{
    const QJsonArray table = namedRows(3000, 1);
    JsonTableModel model(columns());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setRows(table);
    QSignalSpy layouts(&model, &QAbstractItemModel::layoutChanged);
    QSignalSpy sorted(&model, &JsonTableModel::sorted);

    model.sortBy(1, Qt::AscendingOrder);
    EXPECT_TRUE(model.isSorting());
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Nome ↑"));
    model.toggleSort(1); // flips the order asked for, not yet applied
    EXPECT_EQ(model.sortOrder(), Qt::DescendingOrder);
    ASSERT_TRUE(test::spinUntil([&] { return !model.isSorting(); }));
    test::spinFor(50); // the first sort's result, if late, must not land
    EXPECT_EQ(layouts.count(), 1);
    EXPECT_EQ(sorted.count(), 1);
    EXPECT_EQ(shownOrder(model), collatorOrder(table, Qt::DescendingOrder));

    // Flipped again: the keys are kept, the order is the collator's.
    model.toggleSort(1);
    ASSERT_TRUE(test::spinUntil([&] { return !model.isSorting(); }));
    EXPECT_EQ(shownOrder(model), collatorOrder(table, Qt::AscendingOrder));

    // A short list sorts at once.
    model.setRows(namedRows(40, 3));
    EXPECT_FALSE(model.isSorting());
    EXPECT_EQ(shownOrder(model), collatorOrder(namedRows(40, 3), Qt::AscendingOrder));
}

// New rows (a reload, another page) while a sort runs: the old rows' order is
// dropped, even when it has as many rows, and the new rows are sorted.
TEST(JsonTableModel, NewRowsDuringABackgroundSortDropTheOldResult)
{
    const QJsonArray first = namedRows(2500, 1), second = namedRows(2500, 2);
    JsonTableModel model(columns());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setRows(first);
    model.sortBy(1, Qt::AscendingOrder);
    ASSERT_TRUE(model.isSorting());
    model.setRows(second);
    // Until their own sort is done the new rows show in the order they came.
    EXPECT_EQ(model.sourceRow(0), 0);
    EXPECT_EQ(model.sourceRow(2499), 2499);
    QList<QList<int>> applied;
    QObject::connect(&model, &QAbstractItemModel::layoutChanged, [&] { applied.append(shownOrder(model)); });
    ASSERT_TRUE(test::spinUntil([&] { return !model.isSorting(); }));
    test::spinFor(50);
    ASSERT_EQ(applied.size(), 1);
    EXPECT_EQ(applied.at(0), collatorOrder(second, Qt::AscendingOrder));

    // Rows replaced by a short page: nothing late lands on it either.
    model.sortBy(1, Qt::DescendingOrder);
    ASSERT_TRUE(model.isSorting());
    const QJsonArray page = namedRows(30, 5);
    model.setRows(page);
    EXPECT_FALSE(model.isSorting());
    test::spinFor(100);
    EXPECT_EQ(shownOrder(model), collatorOrder(page, Qt::DescendingOrder));
    EXPECT_EQ(applied.size(), 1);

    // A model destroyed while its sort runs receives nothing.
    auto gone = std::make_unique<JsonTableModel>(columns());
    gone->setRows(first);
    gone->sortBy(1, Qt::AscendingOrder);
    gone.reset();
    test::spinFor(100);
}

TEST(JsonTableModel, TheChevronTurnsWithTheOpenRowAndItalicsFollowTheirRule)
{
    QList<JsonColumn> cols = columns();
    cols[1].italic = [](const QJsonObject &r) { return !r.contains(QStringLiteral("nome")); };
    JsonColumn chevron{QString(), QString()};
    chevron.chevron = true;
    cols.append(chevron);
    JsonTableModel model(cols);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setRows(rows());
    const int c = static_cast<int>(cols.size()) - 1;
    EXPECT_EQ(column(model, c), (QStringList{"▸", "▸", "▸", "▸"}));

    QList<int> changed;
    QObject::connect(&model, &QAbstractItemModel::dataChanged,
                     [&changed](const QModelIndex &from, const QModelIndex &) { changed.append(from.row()); });
    model.setExpanded(1);
    EXPECT_EQ(column(model, c), (QStringList{"▸", "▾", QString(), "▸", "▸"}));
    model.setExpanded(3); // the first closes, its chevron turns back
    EXPECT_EQ(column(model, c), (QStringList{"▸", "▸", "▸", "▾", QString()}));
    EXPECT_EQ(changed, (QList<int>{1, 1, 3})) << "each turn is announced on its row";

    EXPECT_TRUE(model.data(model.index(2, 1), Qt::FontRole).value<QFont>().italic()) << "the row without a name";
    EXPECT_FALSE(model.data(model.index(0, 1), Qt::FontRole).isValid());
    EXPECT_FALSE(model.data(model.index(0, 1), Qt::DecorationRole).isValid());
}

TEST(JsonTableModel, AColumnWithAnIconDrawsItBeforeEveryText)
{
    QList<JsonColumn> cols = columns();
    cols[2].icon = QStringLiteral("package");
    JsonTableModel model(cols);
    model.setRows(rows());
    EXPECT_FALSE(model.data(model.index(0, 2), Qt::DecorationRole).value<QIcon>().isNull());
    EXPECT_FALSE(model.data(model.index(0, 1), Qt::DecorationRole).isValid());
}

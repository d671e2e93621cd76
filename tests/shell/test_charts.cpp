/*
 * Checks the chart geometry functions, which turn points into plain positions, lines, texts and
 * inks inside a view box, and the widgets that paint them. Most tests compare coordinates from
 * monthLineGeometry, verticalBarGeometry, lineGeometry, rankedGeometry and donutGeometry without
 * painting anything. The widget tests paint into an image filled black and count pixels near a
 * colour, so a chart with nothing to show must leave every pixel black.
 */
#include "ui/shell/charts/chartpainting.h"
#include "ui/shell/charts/chartpalette.h"
#include "ui/shell/charts/chartpoint.h"
#include "ui/shell/charts/donutchart.h"
#include "ui/shell/charts/linechart.h"
#include "ui/shell/charts/monthlinechart.h"
#include "ui/shell/charts/rankedbarlist.h"
#include "ui/shell/charts/verticalbarchart.h"
#include "ui/shell/theme/thememanager.h"

#include <QImage>
#include <QJsonDocument>
#include <QPainter>

#include <gtest/gtest.h>

using namespace orvala;
using namespace orvala::charts;
using theme::Token;

namespace {

// Coordinates are compared within 0.001, so repeating thirds such as 65.3333 still match.
void expectAt(const QPointF &actual, double x, double y, const char *what = "")
{
    EXPECT_NEAR(actual.x(), x, 1e-3) << what;
    EXPECT_NEAR(actual.y(), y, 1e-3) << what;
}

void expectRect(const QRectF &actual, double x, double y, double w, double h, const char *what = "")
{
    expectAt(actual.topLeft(), x, y, what);
    EXPECT_NEAR(actual.width(), w, 1e-3) << what;
    EXPECT_NEAR(actual.height(), h, 1e-3) << what;
}

QStringList textsOf(const QList<ChartText> &texts)
{
    QStringList out;
    for (const ChartText &t : texts)
        out.append(t.text);
    return out;
}

// Pixels of the image within a small distance of `colour`.
int pixelsNear(const QImage &image, const QColor &colour, int tolerance = 40)
{
    // Distance is the sum of the red, green and blue differences, with alpha ignored; at tolerance
    // 0 only exact matches count.
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green())
                    + std::abs(c.blue() - colour.blue())
                <= tolerance)
                ++n;
        }
    }
    return n;
}

// The image starts all black, so any pixel the chart paints differs from the fill that isBlank
// looks for.
QImage paintToImage(const ChartWidget &chart, QSize size = QSize(600, 320))
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    chart.paintInto(painter, QRectF(QPointF(0, 0), QSizeF(size)));
    painter.end();
    return image;
}

bool isBlank(const QImage &image)
{
    return pixelsNear(image, Qt::black, 0) == image.width() * image.height();
}

} // namespace

// Index k and index k+10 give the same colour, so a chart with more than ten points reuses colours
// in order.
TEST(ChartPalette, TenColoursInOrderTakenModuloTen)
{
    const char *hex[] = {"#4080ff", "#00aa44", "#cc6600", "#ff6b35", "#99ccff",
                         "#6a0dad", "#ffb84d", "#00cccc", "#cc0044", "#888888"};
    for (int k = 0; k < 10; ++k) {
        EXPECT_EQ(paletteColour(k).name(), QString::fromLatin1(hex[k]));
        EXPECT_EQ(paletteColour(k + 10), paletteColour(k));
    }
}

TEST(ChartPoints, ReadFromServerRowsWithNumericTextsAndMissingFields)
{
    const QJsonArray rows =
        QJsonDocument::fromJson(
            R"([{"nome":"Loja","total":"12.5"},{"nome":7,"total":3},{"total":2},{"mes":"4","valor":9}])")
            .array();
    // The text "12.5" becomes 12.5, the number 7 becomes the label "7", and a row with no name
    // gets an empty label; the month row has no "nome" either and still counts, making four
    // points.
    const QList<ChartPoint> points = pointsFromRows(rows, QStringLiteral("nome"), QStringLiteral("total"));
    ASSERT_EQ(points.size(), 4);
    EXPECT_EQ(points[0], (ChartPoint{QStringLiteral("Loja"), 12.5}));
    EXPECT_EQ(points[1], (ChartPoint{QStringLiteral("7"), 3}));
    EXPECT_EQ(points[2], (ChartPoint{QString(), 2}));
    // monthPointsFromRows reads the month from "mes", here the text "4", and the value from the
    // key given.
    EXPECT_EQ(monthPointsFromRows(rows, QStringLiteral("valor")).last(), (MonthPoint{4, 9}));
}

TEST(MonthLineChart, GeometryPlacesTwelveMonthsOnTheScale)
{
    const QColor colour(0x12, 0x34, 0x56);
    // At height 240 the plot runs from y 24 to 204 and from x 58 to 504, which is 40.545 per
    // month. March, at 5000 of a top of 20000, sits at y 204 − 180·5000/20000 = 159 and x 58 +
    // 2·40.545 = 139.1. Months 13 and 0 lie outside the year and leave no value.
    const MonthLineGeometry g =
        monthLineGeometry({{3, 5000}, {7, 10000}, {7, 20000}, {13, 999}, {0, 999}}, 240, colour);
    EXPECT_EQ(g.plotBottom, 204);
    EXPECT_EQ(g.top, 20000);
    EXPECT_EQ(g.peak, 6);
    EXPECT_EQ(g.values[2], 5000);
    EXPECT_EQ(g.values[6], 20000); // the later point for July wins
    ASSERT_EQ(g.points.size(), 12);
    expectAt(g.points[0], 58, 204, "jan");
    expectAt(g.points[2], 139.1, 159, "mar");
    expectAt(g.points[6], 301.3, 24, "jul");
    expectAt(g.points[11], 504, 204, "dez");
    // The area holds the twelve line points plus two corners that close it along plotBottom.
    ASSERT_EQ(g.area.size(), 14);
    expectAt(g.area[12], 504, 204);
    expectAt(g.area[13], 58, 204);

    // There are six grid lines, 36 apart, for 20000 down to 0 in steps of 4000, and the bottom
    // line is stronger (0.9) than the rest (0.4). Axis labels sit 6 left of the plot and 4 below
    // their line, so the label for the line at 60 is at (52, 64).
    ASSERT_EQ(g.grid.size(), 6);
    expectAt(g.grid[0].from, 58, 24);
    expectAt(g.grid[0].to, 504, 24);
    expectAt(g.grid[5].from, 58, 204);
    EXPECT_EQ(g.grid[0].ink, Ink::of(Token::Border, 0.4));
    EXPECT_EQ(g.grid[5].ink, Ink::of(Token::Border, 0.9));
    EXPECT_EQ(textsOf(g.axisLabels), (QStringList{"R$ 20K", "R$ 16K", "R$ 12K", "R$ 8K", "R$ 4K", "R$ 0"}));
    expectAt(g.axisLabels[1].anchor, 52, 64);
    EXPECT_EQ(g.axisLabels[1].align, ChartText::Align::Right);

    ASSERT_EQ(g.guides.size(), 12);
    EXPECT_EQ(g.guides[3].dash, (QList<double>{3, 4}));
    ASSERT_TRUE(g.peakLine.has_value());
    expectAt(g.peakLine->from, 301.3, 24);
    expectAt(g.peakLine->to, 301.3, 204);
    EXPECT_EQ(g.peakLine->dash, (QList<double>{4, 3}));
    EXPECT_EQ(g.peakLine->ink, Ink::of(colour, 0.4));

    // Dots appear only at non-zero months. The peak's dot and value label are larger, and the
    // label is bold in the series colour. Value labels sit 9 above their point, so March's point
    // at 159 gets its label at 150.
    ASSERT_EQ(g.dots.size(), 2);
    EXPECT_EQ(g.dots[0].radius, 4);
    EXPECT_EQ(g.dots[0].innerRadius, 2);
    EXPECT_EQ(g.dots[1].radius, 5.5);
    EXPECT_EQ(g.dots[1].innerRadius, 2.5);
    ASSERT_EQ(g.valueLabels.size(), 2);
    EXPECT_EQ(g.valueLabels[0].text, QStringLiteral("R$ 5K"));
    expectAt(g.valueLabels[0].anchor, 139.1, 150);
    EXPECT_FALSE(g.valueLabels[0].bold);
    EXPECT_EQ(g.valueLabels[0].fontSize, 8.5);
    EXPECT_EQ(g.valueLabels[0].ink, Ink::of(Token::TextMuted));
    EXPECT_EQ(g.valueLabels[1].text, QStringLiteral("R$ 20K"));
    EXPECT_TRUE(g.valueLabels[1].bold);
    EXPECT_EQ(g.valueLabels[1].fontSize, 9.5);
    EXPECT_EQ(g.valueLabels[1].ink, Ink::of(colour));

    ASSERT_EQ(g.monthLabels.size(), 12);
    EXPECT_EQ(g.monthLabels[6].text, QStringLiteral("Jul"));
    // Month labels sit at height − 6, here 234, and the peak month's label is bold.
    expectAt(g.monthLabels[6].anchor, 301.2727, 234);
    EXPECT_TRUE(g.monthLabels[6].bold);
    EXPECT_FALSE(g.monthLabels[0].bold);
}

TEST(MonthLineChart, ValueLabelsAlignInwardsAtTheEnds)
{
    // The first two months align left, the last two right and the rest centred, so labels at the
    // ends stay inside the plot; with all values equal, the first of them is the peak.
    const MonthLineGeometry g = monthLineGeometry({{1, 5}, {2, 5}, {6, 5}, {11, 5}, {12, 5}});
    ASSERT_EQ(g.valueLabels.size(), 5);
    const ChartText::Align expected[] = {ChartText::Align::Left, ChartText::Align::Left, ChartText::Align::Centre,
                                         ChartText::Align::Right, ChartText::Align::Right};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(g.valueLabels[i].align, expected[i]) << i;
    EXPECT_EQ(g.peak, 0); // the first of equal largest values
}

TEST(MonthLineChart, AllZeroDrawsAFlatLineWithJanuaryAsPeak)
{
    // An empty list and all-zero values both set top to 1, which keeps the scale finite, and lay
    // every point on plotBottom, 200 − 36 = 164.
    for (const QList<MonthPoint> &points : {QList<MonthPoint>{}, QList<MonthPoint>{{5, 0}, {9, 0}}}) {
        const MonthLineGeometry g = monthLineGeometry(points, 200);
        EXPECT_EQ(g.top, 1);
        EXPECT_EQ(g.peak, 0);
        for (const QPointF &p : g.points)
            EXPECT_EQ(p.y(), 164);
        EXPECT_TRUE(g.dots.isEmpty());
        EXPECT_TRUE(g.valueLabels.isEmpty());
        EXPECT_FALSE(g.peakLine.has_value());
        EXPECT_EQ(g.monthLabels[0].text, QStringLiteral("Jan"));
        EXPECT_TRUE(g.monthLabels[0].bold);
        EXPECT_EQ(g.monthLabels[0].anchor.y(), 194);
    }
}

TEST(VerticalBarChart, SplitsCategoryLabelsInTwoLines)
{
    struct Case
    {
        const char *label;
        QStringList lines;
    };
    // A label of up to nine characters stays on one line. Otherwise the first line ends at a blank
    // that lies late enough within the first nine characters: index 4 in "Loja Centralizada"
    // qualifies, index 3 in "Abc Defghijklmn" does not. Failing that, the line breaks after nine
    // characters. The second line holds at most nine more and ends in … when text is left.
    const Case cases[] = {
        {"Centro", {"Centro"}},
        {"123456789", {"123456789"}},
        {"Loja Virtual Nordeste", {"Loja", "Virtual N…"}},
        {"Bebidas Quentes", {"Bebidas", "Quentes"}},
        {"ABCDEFGHIJKLMNOPQRST", {"ABCDEFGHI", "JKLMNOPQR…"}},
        {"ABCDEFGHIJKLMNOPQR", {"ABCDEFGHI", "JKLMNOPQR"}},
        {"Abc Defghijklmn", {"Abc Defgh", "ijklmn"}},          // blank too early
        {"Supermercado Central", {"Supermerc", "ado Centr…"}}, // first blank past 10
        {"Loja Centralizada", {"Loja", "Centraliz…"}},
        {"Lojas do Brasil", {"Lojas do", "Brasil"}}, // last blank at 8
    };
    for (const Case &c : cases)
        EXPECT_EQ(splitBarLabel(QString::fromUtf8(c.label)), c.lines) << c.label;
}

TEST(VerticalBarChart, GeometryOfBarsGridAndLabels)
{
    const QList<ChartPoint> points{
        {QStringLiteral("Loja Virtual Nordeste"), 2000}, {QStringLiteral("Centro"), 500}, {QStringLiteral("X"), 0}};
    // A width of 500, from x 10 to 510, gives three slots of 166.667. The bar width 56 is a cap,
    // since 0.65 of a slot would be 108. With values shown the plot runs from 28 to 168 at height
    // 220; hidden, it runs from 14 to 148 at height 200.
    const VerticalBarGeometry g = verticalBarGeometry(points, 220, true);
    EXPECT_EQ(g.plotTop, 28);
    EXPECT_EQ(g.plotBottom, 168);
    EXPECT_NEAR(g.slotWidth, 166.6667, 1e-3);
    EXPECT_EQ(g.barWidth, 56);
    ASSERT_EQ(g.bars.size(), 3);
    // The top value, 2000, fills the 140 px plot, and bar 0 is centred in its slot at 10 +
    // (166.667 − 56)/2 = 65.333. The value 500 gets 35 px, the zero bar still gets 3 px, and bar
    // 0's strip is its bottom 4 px.
    expectRect(g.bars[0].rect, 65.3333, 28, 56, 140, "bar 0");
    expectRect(g.bars[1].rect, 232, 133, 56, 35, "bar 1");
    expectRect(g.bars[2].rect, 398.6667, 165, 56, 3, "zero bar");
    expectRect(g.bars[0].strip, 65.3333, 164, 56, 4, "strip");
    EXPECT_EQ(g.bars[1].colour, paletteColour(1));

    // Grid lines sit at 2000, 1500, 1000, 500 and 0, 35 apart from y 28, and only the base line is
    // solid. The 1500 line rounds to "R$ 2K", and the base line has no label.
    ASSERT_EQ(g.grid.size(), 5);
    EXPECT_EQ(g.grid[0].dash, (QList<double>{3, 4}));
    EXPECT_EQ(g.grid[0].ink, Ink::of(Token::Border, 0.3));
    EXPECT_TRUE(g.grid[4].dash.isEmpty());
    EXPECT_EQ(g.grid[4].ink, Ink::of(Token::Border, 0.8));
    expectAt(g.grid[2].from, 10, 98);
    expectAt(g.grid[2].to, 510, 98);
    EXPECT_EQ(textsOf(g.axisLabels), (QStringList{"R$ 2K", "R$ 2K", "R$ 1K", "R$ 500"}));
    expectAt(g.axisLabels[3].anchor, 12, 130);

    // Value labels skip the zero bar and sit 5 above the bar's top at its centre, (260, 128), in
    // the bar's colour.
    EXPECT_EQ(textsOf(g.valueLabels), (QStringList{"R$ 2K", "R$ 500"}));
    expectAt(g.valueLabels[1].anchor, 260, 128);
    EXPECT_EQ(g.valueLabels[1].ink, Ink::of(paletteColour(1)));
    // The lines of all category labels come in one list: first lines at plotBottom + 14, second
    // lines at + 26 in a fainter ink.
    EXPECT_EQ(textsOf(g.categoryLabels), (QStringList{"Loja", "Virtual N…", "Centro", "X"}));
    expectAt(g.categoryLabels[0].anchor, 93.3333, 182);
    expectAt(g.categoryLabels[1].anchor, 93.3333, 194);
    EXPECT_EQ(g.categoryLabels[0].ink, Ink::of(Token::TextSecondary));
    EXPECT_EQ(g.categoryLabels[1].ink, Ink::of(Token::TextMuted));
}

TEST(VerticalBarChart, HiddenValuesNarrowSlotsFormatterAndEdgeCases)
{
    const VerticalBarGeometry hidden =
        verticalBarGeometry(QList<ChartPoint>{ChartPoint{QStringLiteral("A"), 10}}, 200, false,
                            [](double v) -> QString { return QString::number(v) + u'u'; });
    EXPECT_EQ(hidden.plotTop, 14);
    EXPECT_EQ(hidden.plotBottom, 148);
    EXPECT_TRUE(hidden.valueLabels.isEmpty());
    // The formatter replaces the default money text on the axis, here 10 split into quarters.
    EXPECT_EQ(textsOf(hidden.axisLabels), (QStringList{"10u", "7.5u", "5u", "2.5u"}));

    QList<ChartPoint> many;
    for (int i = 0; i < 20; ++i)
        many.append({QString::number(i), double(i)});
    // Twenty slots of 25 are narrow enough that 0.65 of a slot, which is under the 56 cap, is
    // used.
    EXPECT_NEAR(verticalBarGeometry(many).barWidth, 0.65 * 25, 1e-9);

    const VerticalBarGeometry zero = verticalBarGeometry(QList<ChartPoint>{ChartPoint{QStringLiteral("Z"), 0}});
    ASSERT_EQ(zero.bars.size(), 1);
    EXPECT_EQ(zero.bars[0].rect.height(), 3);
    EXPECT_TRUE(zero.valueLabels.isEmpty());

    const VerticalBarGeometry negative = verticalBarGeometry(
        QList<ChartPoint>{ChartPoint{QStringLiteral("N"), -40}, ChartPoint{QStringLiteral("P"), 0}});
    // With no positive value, top falls back to 1, and the negative bar gets the same 3 px floor
    // as a zero bar.
    EXPECT_EQ(negative.top, 1);
    EXPECT_EQ(negative.bars[0].rect.height(), 3);

    const VerticalBarGeometry empty = verticalBarGeometry({});
    EXPECT_TRUE(empty.bars.isEmpty());
    EXPECT_TRUE(empty.grid.isEmpty());
}

TEST(LineChart, NegativeValuesExtendTheScaleAndTheAreaFillsToZero)
{
    const LineGeometry g = lineGeometry({{QStringLiteral("Jan"), 100},
                                         {QStringLiteral("Fev"), -50},
                                         {QStringLiteral("Mar"), 200},
                                         {QStringLiteral("Abr"), 0}},
                                        160);
    // At height 160 the plot runs from y 16 to 128 and from x 52 to 468, over a range of 200 to
    // −50, which is 112 px for 250. January's 100 sits at 128 − 112·150/250 = 60.8, and zero sits
    // at 105.6.
    EXPECT_EQ(g.top, 200);
    EXPECT_EQ(g.bottom, -50);
    EXPECT_EQ(g.plotBottom, 128);
    ASSERT_EQ(g.points.size(), 4);
    expectAt(g.points[0], 52, 60.8);
    expectAt(g.points[1], 52 + 416.0 / 3, 128);
    expectAt(g.points[2], 52 + 2 * 416.0 / 3, 16);
    expectAt(g.points[3], 468, 105.6);
    EXPECT_NEAR(g.zeroY, 105.6, 1e-9);
    // Once a value is negative, the area closes along zeroY rather than along plotBottom.
    ASSERT_EQ(g.area.size(), 6);
    expectAt(g.area[4], 468, 105.6);
    expectAt(g.area[5], 52, 105.6);
    // Five labels step down by 62.5 and are rounded, so 137.5 shows as 138 and 12.5 as 13.
    EXPECT_EQ(textsOf(g.axisLabels), (QStringList{"R$ 200", "R$ 138", "R$ 75", "R$ 13", "R$ -50"}));
    expectAt(g.axisLabels[4].anchor, 46, 132);
    EXPECT_EQ(g.grid[1].ink, Ink::of(Token::Border, 0.6));
    expectAt(g.grid[1].from, 52, 44);
    expectAt(g.grid[1].to, 468, 44);
    EXPECT_EQ(g.dots.size(), 3); // not at the zero value
    EXPECT_EQ(textsOf(g.labels), (QStringList{"Jan", "Fev", "Mar", "Abr"}));
    expectAt(g.labels[2].anchor, 52 + 2 * 416.0 / 3, 156);
}

TEST(LineChart, SinglePointSitsInTheMiddlePositiveAreaFillsToTheBottom)
{
    // A single point goes to the middle, x 260, at the top of the plot, and still gets its dot.
    const LineGeometry one = lineGeometry({{QStringLiteral("Hoje"), 5}}, 160);
    ASSERT_EQ(one.points.size(), 1);
    expectAt(one.points[0], 260, 16);
    ASSERT_EQ(one.dots.size(), 1);
    expectAt(one.dots[0].centre, 260, 16);

    // All-zero values give a top of 1 and put zeroY on the plot bottom, 100 − 32 = 68, with
    // neither an area nor dots.
    const LineGeometry flat = lineGeometry({{QStringLiteral("a"), 0}, {QStringLiteral("b"), 0}}, 100, false);
    EXPECT_EQ(flat.top, 1);
    EXPECT_EQ(flat.zeroY, 68);
    EXPECT_TRUE(flat.area.isEmpty());
    EXPECT_TRUE(flat.dots.isEmpty());

    EXPECT_TRUE(lineGeometry({}).points.isEmpty());
}

TEST(RankedBarList, RowsWithRankLabelBarValueAndShare)
{
    const QList<ChartPoint> points{
        {QStringLiteral("Alfa"), 300}, {QString(30, u'B'), 100}, {QString(26, u'C'), 0}, {QStringLiteral("Delta"), 0}};
    // Rows are 32 tall starting at y 4, plus 12 in all, so four rows need 140 and the fourth row
    // starts at 4 + 3·32 = 100.
    const RankedGeometry g = rankedGeometry(points);
    EXPECT_EQ(g.height, 4 * 32 + 12);
    EXPECT_EQ(g.sum, 400);
    ASSERT_EQ(g.rows.size(), 4);
    const RankedRow &first = g.rows[0];
    EXPECT_EQ(first.top, 4);
    EXPECT_EQ(first.rank.text, QStringLiteral("1"));
    expectAt(first.rank.anchor, 14, 20);
    EXPECT_EQ(first.rank.align, ChartText::Align::Centre);
    EXPECT_EQ(first.rank.ink, Ink::of(paletteColour(0)));
    expectAt(first.label.anchor, 28, 20);
    EXPECT_EQ(first.label.fontSize, 10.5);
    // The track starts at x 210 and is 264 wide. The largest value fills it, so 100 of 300 gets
    // 88, and a zero value keeps a 4 px bar. Shares come from the sum: 300 of 400 is 75%.
    expectRect(first.track, 210, 12, 264, 16, "track");
    expectRect(first.bar, 210, 12, 264, 16, "bar");
    EXPECT_EQ(first.barOpacity, 1);
    EXPECT_EQ(first.value.text, QStringLiteral("R$ 300"));
    expectAt(first.value.anchor, 480, 16);
    EXPECT_EQ(first.share.text, QStringLiteral("75%"));
    expectAt(first.share.anchor, 480, 27);

    EXPECT_EQ(g.rows[1].label.text, QString(30, u'B')); // cut by width when drawn
    EXPECT_EQ(g.rows[1].bar.width(), 88);
    EXPECT_NEAR(g.rows[1].barOpacity, 0.94, 1e-9);
    EXPECT_EQ(g.rows[1].share.text, QStringLiteral("25%"));
    EXPECT_EQ(g.rows[2].label.text, QString(26, u'C'));
    EXPECT_EQ(g.rows[2].bar.width(), 4);
    EXPECT_EQ(g.rows[2].rank.ink, Ink::of(paletteColour(2)));
    EXPECT_EQ(g.rows[3].top, 100);
    // The first three rank numbers take their row's colour; the fourth falls back to TextMuted
    // while its bar keeps paletteColour(3).
    EXPECT_EQ(g.rows[3].rank.ink, Ink::of(Token::TextMuted));
    EXPECT_EQ(g.rows[3].colour, paletteColour(3));
}

// Labels are cut by the room they have, not by their number of characters,
// and every row shows its whole label in a tool tip.
TEST(RankedBarList, LongLabelsEndInAnEllipsisByWidthAndShowWholeInTheToolTip)
{
    theme::ThemeManager themes;
    const QString narrow(30, u'i');
    const QString wide(20, u'W');
    RankedBarList ranked(themes);
    ranked.setPoints({{wide, 10}, {narrow, 5}});
    const RankedGeometry g = ranked.geometry();
    // fittedText cuts by measured width, so twenty wide W's are cut while thirty narrow i's fit
    // whole.
    const QString cut = fittedText(g.rows[0].label);
    EXPECT_TRUE(cut.endsWith(u'…')) << cut.toStdString();
    EXPECT_TRUE(wide.startsWith(cut.chopped(1)));
    EXPECT_LE(textWidth(cut, g.rows[0].label.fontSize, g.rows[0].label.bold), g.rows[0].label.maxWidth);
    EXPECT_EQ(fittedText(g.rows[1].label), narrow);

    ranked.resize(1080, 152); // twice the view box
    // labelAt maps widget points back to the view box: (100, 40) becomes (50, 20) in the first
    // row, (900, 100) becomes (450, 50) in the second, and (100, 150) lands below both rows.
    EXPECT_EQ(ranked.labelAt(QPointF(100, 40)), wide);
    EXPECT_EQ(ranked.labelAt(QPointF(900, 100)), narrow);
    EXPECT_EQ(ranked.labelAt(QPointF(100, 150)), QString());
}

TEST(RankedBarList, OneColourZeroSumFormatterAndLongLists)
{
    QList<ChartPoint> points;
    for (int i = 0; i < 20; ++i)
        points.append({QString::number(i), 0});
    // A fourth argument of 300 gives a height of 300 for twenty rows, and a zero sum becomes 1, so
    // every share reads 0%.
    const RankedGeometry g = rankedGeometry(
        points, QColor(Qt::red), [](double) { return QStringLiteral("x"); }, 300);
    EXPECT_EQ(g.height, 300);
    EXPECT_EQ(g.sum, 1);
    for (const RankedRow &row : g.rows) {
        EXPECT_EQ(row.colour, QColor(Qt::red));
        EXPECT_EQ(row.share.text, QStringLiteral("0%"));
        EXPECT_EQ(row.value.text, QStringLiteral("x"));
        EXPECT_GT(row.barOpacity, 0); // far rows fade but stay visible
    }
    EXPECT_TRUE(rankedGeometry({}).rows.isEmpty());
    // An empty list still keeps the 12 px margin.
    EXPECT_EQ(rankedGeometry({}).height, 12);
}

TEST(DonutChart, SlicesRunClockwiseFromTheTop)
{
    const QList<ChartPoint> points{{QStringLiteral("a"), 25}, {QStringLiteral("b"), 25}, {QStringLiteral("c"), 10},
                                   {QStringLiteral("d"), 10}, {QStringLiteral("e"), 10}, {QStringLiteral("f"), 10},
                                   {QStringLiteral("g"), 5},  {QStringLiteral("h"), 5}};
    // At the default size of 180 the centre is (90, 90), the radius 80 and the hole 0.38 of the
    // radius. Angle 0 is the top and angles grow clockwise on screen, so the first quarter runs
    // from (90, 10) to (170, 90).
    const DonutGeometry g = donutGeometry(points);
    expectAt(g.centre, 90, 90);
    EXPECT_EQ(g.radius, 80);
    EXPECT_NEAR(g.holeRadius, 30.4, 1e-9);
    ASSERT_EQ(g.slices.size(), 8); // every slice drawn
    EXPECT_EQ(g.slices[0].startAngle, 0);
    EXPECT_EQ(g.slices[0].sweep, 90);
    EXPECT_FALSE(g.slices[0].largeArc);
    expectAt(g.slices[0].arcStart, 90, 10);
    expectAt(g.slices[0].arcEnd, 170, 90);
    ASSERT_TRUE(g.slices[0].percent.has_value());
    EXPECT_EQ(g.slices[0].percent->text, QStringLiteral("25%"));
    // The percent label sits on the slice's middle angle, 45° here, 54.4 from the centre.
    expectAt(g.slices[0].percent->anchor, 90 + 54.4 * std::sqrt(0.5), 90 - 54.4 * std::sqrt(0.5));
    EXPECT_EQ(g.slices[1].startAngle, 90);
    expectAt(g.slices[1].arcEnd, 90, 170);
    EXPECT_EQ(g.slices[2].percent->text, QStringLiteral("10%"));
    EXPECT_FALSE(g.slices[6].percent.has_value()); // 5 % is too small for a label
    EXPECT_EQ(g.slices[7].colour, paletteColour(7));

    // The legend shows six entries per page: page 1 holds entries 6 and 7, and page 2 is empty.
    ASSERT_EQ(g.legend.size(), 6); // only the first page
    EXPECT_EQ(g.legend[0].label.text, QStringLiteral("a"));
    EXPECT_EQ(g.legend[0].value.text, QStringLiteral("R$ 25"));
    EXPECT_GT(g.legend[0].label.maxWidth, 0);
    EXPECT_EQ(g.legend[5].index, 5);
    const DonutGeometry second = donutGeometry(points, 180, 1);
    ASSERT_EQ(second.legend.size(), 2);
    EXPECT_EQ(second.legend[0].index, 6);
    EXPECT_EQ(second.legend[1].colour, paletteColour(7));
    EXPECT_TRUE(donutGeometry(points, 180, 2).legend.isEmpty());
}

TEST(DonutChart, LargeArcsSizeAndZeroSum)
{
    // A slice larger than half the circle, such as 70% or 252°, needs the large-arc flag; a size
    // of 240 gives a radius of 110.
    const DonutGeometry g = donutGeometry({{QStringLiteral("a"), 70}, {QStringLiteral("b"), 30}}, 240);
    EXPECT_EQ(g.radius, 110);
    EXPECT_TRUE(g.slices[0].largeArc);
    EXPECT_FALSE(g.slices[1].largeArc);
    EXPECT_EQ(g.slices[0].percent->text, QStringLiteral("70%"));

    // A zero sum becomes 1, so every sweep is 0 and no percent label is made.
    const DonutGeometry zero = donutGeometry({{QStringLiteral("a"), 0}, {QStringLiteral("b"), 0}});
    EXPECT_EQ(zero.sum, 1);
    EXPECT_EQ(zero.slices[1].sweep, 0);
    EXPECT_FALSE(zero.slices[0].percent.has_value());
}

TEST(ChartWidgets, PaintTheirGeometryAndNothingWithoutPoints)
{
    theme::ThemeManager themes;
    const QColor blue = paletteColour(0);

    MonthLineChart month(themes);
    // Even with no points, the month chart paints its axis and month labels, while every other
    // chart below leaves the image black.
    EXPECT_GT(pixelsNear(paintToImage(month), themes.current().color(Token::TextMuted)), 0); // axis, months
    month.setPoints({{1, 100}, {6, 900}});
    EXPECT_GT(pixelsNear(paintToImage(month), blue), 50);

    VerticalBarChart bars(themes);
    EXPECT_TRUE(isBlank(paintToImage(bars)));
    bars.setPoints({{QStringLiteral("A"), 10}, {QStringLiteral("B"), 5}});
    EXPECT_GT(pixelsNear(paintToImage(bars), paletteColour(1)), 50);

    LineChart line(themes);
    EXPECT_TRUE(isBlank(paintToImage(line)));
    line.setPoints({{QStringLiteral("a"), 3}, {QStringLiteral("b"), -2}, {QStringLiteral("c"), 8}});
    EXPECT_GT(pixelsNear(paintToImage(line), blue), 50);

    RankedBarList ranked(themes);
    EXPECT_TRUE(isBlank(paintToImage(ranked)));
    ranked.setPoints({{QStringLiteral("Primeiro"), 10}, {QStringLiteral("Segundo"), 5}});
    // Two rows of 32 plus 12 give a view box 76 tall.
    EXPECT_EQ(ranked.viewBox(), QSizeF(540, 76));
    EXPECT_GT(pixelsNear(paintToImage(ranked), paletteColour(1)), 50);

    DonutChart donut(themes);
    EXPECT_TRUE(isBlank(paintToImage(donut)));
    donut.setPoints({{QStringLiteral("a"), 1}, {QStringLiteral("b"), 3}});
    // b holds three quarters of the sum, so its slice in paletteColour(1) should cover many
    // pixels.
    EXPECT_GT(pixelsNear(paintToImage(donut), paletteColour(1)), 500);
    EXPECT_EQ(donut.legendPageCount(), 1);
}

TEST(ChartWidgets, ThemeColoursComeFromTheCurrentTheme)
{
    theme::ThemeManager themes;
    RankedBarList ranked(themes);
    ranked.setPoints({{QStringLiteral("a"), 1}, {QStringLiteral("b"), 100}});
    // The track of the first row shows past its short bar, at view-box x 400.
    const QPoint trackPixel(400, 20);
    // The same chart is painted under each theme with no new points, so any change at that pixel
    // comes from the current theme.
    themes.apply(QStringLiteral("dark"));
    const QColor dark = paintToImage(ranked, QSize(540, 76)).pixelColor(trackPixel);
    themes.apply(QStringLiteral("light"));
    const QColor light = paintToImage(ranked, QSize(540, 76)).pixelColor(trackPixel);
    EXPECT_NE(dark, light);
    EXPECT_GT(light.lightness(), dark.lightness());
}

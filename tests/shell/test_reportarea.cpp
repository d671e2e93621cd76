/*
 * Tests the report pipeline from a built Report through layout and PDF output, ending at the
 * ReportArea widget. ordersReport builds a four-column order report whose two right-aligned
 * columns carry sums. The tests check the table cells and pt-BR footer, the page header and
 * "Página x de y" marks that layoutReport places, the empty-table row, and a chart block's height.
 * They also check savePdf's page counts and status text. pdfPages counts pages in the written
 * file, separately from the count the printer returns.
 */
#include "tests/support/viewharness.h"
#include "ui/shell/widgets/formatters.h"
#include "ui/shell/widgets/reportarea.h"
#include "ui/shell/widgets/reportprinter.h"

#include <QFile>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvala;
using namespace orvala::print;

namespace {

// Every layout test here uses this size, so page counts such as two pages for 70 orders hold only
// for it.
const QSizeF kA4(794, 1123); // CSS pixels

// Pages of a PDF file: its page objects ("/Type /Page", not "/Pages").
int pdfPages(const QString &path)
{
    // Returns -1 when the file cannot be opened, so a missing PDF never matches a positive page
    // count.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    // The lookahead rejects "/Pages" and any longer name that starts with "Page", so only single
    // page objects count.
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![a-zA-Z])"));
    // Latin-1 maps each byte to one character, so the binary parts of the PDF do not stop the text
    // scan.
    return static_cast<int>(QString::fromLatin1(file.readAll()).count(page));
}

// Rows are numbered from 1 to n, and each has a total of 1000.5 and 2 items. The sums are
// therefore 1000.5·n and 2·n; for n = 3 they are R$ 3.001,50 and 6.
QJsonArray orders(int n)
{
    QJsonArray rows;
    for (int i = 1; i <= n; ++i)
        rows.append(QJsonObject{
            {"cod", i}, {"nomecli", QStringLiteral("Cliente %1").arg(i)}, {"vlrtotliq", 1000.5}, {"qtditns", 2}});
    return rows;
}

Report ordersReport(int n)
{
    // The first lambda of a column gives its printed cell. Each right-aligned column also names a
    // Total kind and a second lambda that gives the number summed into the footer.
    const QList<ReportColumn> columns{
        {QStringLiteral("Nº"), [](const QJsonObject &r) { return QString::number(r.value(u"cod").toInt()); }},
        {QStringLiteral("Cliente"), [](const QJsonObject &r) { return r.value(u"nomecli").toString(); }},
        {QStringLiteral("Itens"), [](const QJsonObject &r) { return fmt::count(r.value(u"qtditns").toDouble()); },
         Qt::AlignRight, ReportColumn::Total::Count,
         [](const QJsonObject &r) { return r.value(u"qtditns").toDouble(); }},
        {QStringLiteral("Total"), [](const QJsonObject &r) { return fmt::money(r.value(u"vlrtotliq").toDouble()); },
         Qt::AlignRight, ReportColumn::Total::Money,
         [](const QJsonObject &r) { return r.value(u"vlrtotliq").toDouble(); }},
    };
    Report report;
    // The summary totals repeat the footer sums from the same formulas. The table is added last,
    // so the tests reach it through blocks().last().
    report.pageHeader(QStringLiteral("Comercial Orvala Ltda"), QStringLiteral("Mês Atual"))
        .heading(QStringLiteral("Pedidos de Venda"))
        .parameter(QStringLiteral("Período"), QStringLiteral("01/03/2025 a 31/03/2025"))
        .totals({{QStringLiteral("Total de Pedidos"), fmt::count(n)},
                 {QStringLiteral("Valor Total"), fmt::money(1000.5 * n)}})
        .table(reportTable(orders(n), columns));
    return report;
}

} // namespace

TEST(ReportTable, BuildsCellsAndAFooterOfSumsInPtBr)
{
    // For 3 orders the footer is "TOTAL", then an empty cell for Cliente (which has no Total
    // kind), then 3 × 2 = 6, then 3 × 1000.5 formatted with a dot for thousands and a comma for
    // decimals.
    const ReportTable table = ordersReport(3).blocks().last().table;
    ASSERT_EQ(table.rows.size(), 3);
    EXPECT_EQ(table.header, (QStringList{QStringLiteral("Nº"), QStringLiteral("Cliente"), QStringLiteral("Itens"),
                                         QStringLiteral("Total")}));
    EXPECT_EQ(table.rows.at(0), (QStringList{QStringLiteral("1"), QStringLiteral("Cliente 1"), QStringLiteral("2"),
                                             QStringLiteral("R$ 1.000,50")}));
    EXPECT_EQ(table.footer,
              (QStringList{QStringLiteral("TOTAL"), QString(), QStringLiteral("6"), QStringLiteral("R$ 3.001,50")}));
    EXPECT_EQ(table.alignments.at(3), Qt::AlignRight);
}

TEST(ReportLayout, EveryPageCarriesCompanyPeriodAndItsNumber)
{
    // 70 order rows are too many for one A4 page but fit on two.
    const ReportLayout layout = layoutReport(ordersReport(70), kA4);
    ASSERT_EQ(layout.pageCount, 2);
    QStringList numbers;
    int headers = 0;
    // pageMarks holds the repeated header and footer of each page. Cell 0 of a footer is its page
    // number text.
    for (const PlacedItem &mark : layout.pageMarks) {
        if (mark.kind == PlacedItem::Kind::PageFooter)
            numbers.append(mark.cells.value(0));
        if (mark.kind == PlacedItem::Kind::PageHeader) {
            ++headers;
            EXPECT_EQ(mark.cells, (QStringList{QStringLiteral("Comercial Orvala Ltda"), QStringLiteral("Mês Atual")}));
        }
    }
    EXPECT_EQ(numbers, (QStringList{QStringLiteral("Página 1 de 2"), QStringLiteral("Página 2 de 2")}));
    EXPECT_EQ(headers, 2);
    // Content stays between the page's header band and its number.
    for (const PlacedItem &item : layout.items) {
        for (const PlacedItem &mark : layout.pageMarks) {
            if (mark.page == item.page) {
                EXPECT_FALSE(item.rect.intersects(mark.rect)) << "page " << item.page;
            }
        }
    }
}

TEST(ReportLayout, ATableWithoutRowsPrintsNoRecordsInsteadOfAnEmptyPage)
{
    // With no rows the report still lays out as a single page.
    const ReportLayout layout = layoutReport(ordersReport(0), kA4);
    EXPECT_EQ(layout.pageCount, 1);
    int empty = 0;
    for (const PlacedItem &item : layout.items) {
        EXPECT_NE(item.kind, PlacedItem::Kind::FooterRow) << "no totals row under no rows";
        if (item.kind == PlacedItem::Kind::EmptyRow) {
            ++empty;
            EXPECT_EQ(item.cells, QStringList{QStringLiteral("Nenhum registro no período")});
        }
    }
    EXPECT_EQ(empty, 1);
}

TEST(ReportLayout, AChartTakesItsHeightAndIsPaintedInItsPlace)
{
    QList<QRectF> painted;
    Report report;
    // The chart asks for 220 px. The painter callback records the rect it receives, so the test
    // can compare the painted height with the laid-out height.
    report.heading(QStringLiteral("Curva ABC")).chart(220, [&](QPainter &p, const QRectF &rect) {
        painted.append(rect);
        p.drawRect(rect);
    });
    const ReportLayout layout = layoutReport(report, kA4);
    // The two items are the heading and then the chart.
    ASSERT_EQ(layout.items.size(), 2);
    EXPECT_EQ(layout.items.at(1).kind, PlacedItem::Kind::Chart);
    EXPECT_DOUBLE_EQ(layout.items.at(1).rect.height(), 220);
    QTemporaryDir dir;
    // Writing the PDF calls the chart painter once, with a rect of the height the layout gave it.
    EXPECT_EQ(writePdf(report, dir.filePath(QStringLiteral("c.pdf"))), 1);
    ASSERT_EQ(painted.size(), 1);
    EXPECT_DOUBLE_EQ(painted.at(0).height(), 220);
}

TEST(ReportArea, ATwoPageReportSavesATwoPagePdfAndZeroRowsOnePage)
{
    QTemporaryDir dir;
    ReportArea area;
    area.resize(800, 600);
    // The PDF button stays disabled until a report is set.
    EXPECT_FALSE(area.findChild<QPushButton *>(QStringLiteral("reportPdf"))->isEnabled());

    area.setReport(ordersReport(70), QStringLiteral("Pedidos de Venda"));
    EXPECT_TRUE(area.findChild<QPushButton *>(QStringLiteral("reportPdf"))->isEnabled());
    const QString twoPages = dir.filePath(QStringLiteral("pedidos.pdf"));
    // savePdf returns the number of pages it wrote. The file is then counted again on its own to
    // confirm it.
    EXPECT_EQ(area.savePdf(twoPages), 2);
    EXPECT_EQ(pdfPages(twoPages), 2);
    EXPECT_EQ(area.statusText(),
              QStringLiteral("PDF salvo em %1 (2 páginas).").arg(QDir::toNativeSeparators(twoPages)));
    area.show();
    orvala::test::settle();
    // The preview is checked only after show and settle, and it must show as many pages as the
    // PDF.
    EXPECT_EQ(area.pages()->pageCount(), 2) << "the screen shows the pages that print";

    area.setReport(ordersReport(0), QStringLiteral("Pedidos de Venda"));
    const QString onePage = dir.filePath(QStringLiteral("vazio.pdf"));
    EXPECT_EQ(area.savePdf(onePage), 1);
    EXPECT_EQ(pdfPages(onePage), 1);

    // The temporary directory has no "sem/pasta" subfolder, so the write fails: savePdf returns 0
    // and the status names the error.
    EXPECT_EQ(area.savePdf(dir.filePath(QStringLiteral("sem/pasta/x.pdf"))), 0);
    EXPECT_TRUE(area.statusText().startsWith(QStringLiteral("Não foi possível gravar o PDF")));
}

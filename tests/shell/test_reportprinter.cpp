/*
 * Checks layoutReport's paging on a long stock table, and checks that paintReport on a QPdfWriter
 * ends with the same page count. longReport gives every seventh row a name long enough to wrap, so
 * row heights vary across the pages.
 */
#include "ui/shell/widgets/reportprinter.h"

#include <QPdfWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvala::print;

namespace {

Report longReport(int rows)
{
    ReportTable table;
    table.header = {QStringLiteral("Código"), QStringLiteral("Produto"), QStringLiteral("Valor")};
    table.alignments = {Qt::AlignLeft, Qt::AlignLeft, Qt::AlignRight};
    for (int i = 1; i <= rows; ++i) {
        // Every seventh product has a long name that wraps over several lines.
        const QString name = i % 7 == 0 ? QStringLiteral("Produto com um nome muito comprido ").repeated(6)
                                        : QStringLiteral("Produto %1").arg(i);
        table.rows.append({QString::number(i), name, QStringLiteral("R$ %1,00").arg(i)});
    }
    // A footer is set, so the last placed item must be the footer row.
    table.footer = {QStringLiteral("Total"), QString(), QStringLiteral("R$ 1,00")};
    Report report;
    report.heading(QStringLiteral("Posição de Estoque"))
        .text(QStringLiteral("Período: 01/01/2025 a 31/01/2025"))
        .table(table);
    return report;
}

} // namespace

TEST(ReportPrinter, RowsAreNeverSplitAndTheHeaderRepeatsOnEveryPage)
{
    const QSizeF a4(794, 1123); // A4 at 96 px per inch
    const ReportLayout layout = layoutReport(longReport(300), a4);
    ASSERT_GT(layout.pageCount, 3);
    QList<int> headersPerPage(layout.pageCount, 0);
    int bodyRows = 0;
    for (const PlacedItem &item : layout.items) {
        // Every item must lie inside the kMarginPx margins, both at the top and at the bottom.
        EXPECT_GE(item.rect.top(), kMarginPx);
        // The 0.01 px allowance covers floating-point rounding when rows sum up to the bottom
        // margin.
        EXPECT_LE(item.rect.bottom(), a4.height() - kMarginPx + 0.01) << "row split across pages on page " << item.page;
        EXPECT_DOUBLE_EQ(item.rect.width(), a4.width() - 2 * kMarginPx); // full width
        if (item.kind == PlacedItem::Kind::HeaderRow)
            ++headersPerPage[item.page];
        if (item.kind == PlacedItem::Kind::BodyRow)
            ++bodyRows;
    }
    // All 300 body rows are placed exactly once: the page breaks neither drop nor repeat any of
    // them.
    EXPECT_EQ(bodyRows, 300);
    for (int page = 0; page < layout.pageCount; ++page)
        EXPECT_EQ(headersPerPage[page], 1) << "page " << page;
    EXPECT_EQ(layout.items.last().kind, PlacedItem::Kind::FooterRow);
}

TEST(ReportPrinter, PaintsOnAPagedDevice)
{
    QTemporaryDir dir;
    QPdfWriter pdf(dir.filePath(QStringLiteral("r.pdf")));
    pdf.setPageSize(QPageSize(QPageSize::A4));
    // At 96 dpi the writer's width and height in device pixels are on the same scale as the A4
    // size the layout tests use.
    pdf.setResolution(96);
    const int pages = paintReport(longReport(120), pdf);
    // The expected layout uses the writer's own width and height, so both counts come from the
    // same page size.
    const ReportLayout expected = layoutReport(longReport(120), QSizeF(pdf.width(), pdf.height()));
    EXPECT_EQ(pages, expected.pageCount);
    EXPECT_GT(pages, 1);
}

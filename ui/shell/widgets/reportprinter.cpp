/*
 * Lays out and paints reports built as a list of blocks (headings, text lines, tables and charts)
 * added through Report's chaining methods. layoutReport turns the blocks into items placed on
 * numbered pages, measured in 96-dpi pixels: it breaks a page where an item no longer fits, keeps
 * a table header with its first row, repeats that header on each new page, and adds a header band
 * and a page number to every page. paintReport scales that layout onto any paged device. The
 * embedded preview, the preview window, the printer and writePdf all go through it, so they get
 * the same pages.
 */
#include "ui/shell/widgets/reportprinter.h"

#include "ui/shell/widgets/formatters.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include <algorithm>

namespace orvala::print {

namespace {

// These colours are the pen for all text, the pen for cell borders and rules, and the fills of
// table header and footer rows.
const QColor kText(0x11, 0x11, 0x11);
const QColor kBorder(0xcc, 0xcc, 0xcc);
const QColor kHeaderBg(0xee, 0xee, 0xee);
const QColor kFooterBg(0xf0, 0xf0, 0xf0);

constexpr int kTextFlags = Qt::TextWordWrap;

// Gives the wrapped height of `text` within `width`; the very tall box leaves the height
// unbounded, so only the width limits the lines.
qreal textHeight(const QFontMetricsF &fm, const QString &text, qreal width)
{
    return fm.boundingRect(QRectF(0, 0, width, 1e6), kTextFlags, text).height();
}

// The column count is the longest of the header, any row and the footer, so ragged rows still get
// a width for every cell.
QList<qreal> columnWidths(const ReportTable &table, const QFontMetricsF &fm, const QFontMetricsF &bold, qreal total)
{
    qsizetype columns = table.header.size();
    for (const QStringList &row : table.rows)
        columns = std::max(columns, row.size());
    columns = std::max(columns, table.footer.size());
    if (columns == 0)
        return {};
    // Natural widths (widest cell of each column), shrunk or stretched in
    // proportion so the table spans the whole width.
    QList<qreal> natural(columns, 2 * kCellPadX + 10);
    auto widen = [&](const QStringList &cells, const QFontMetricsF &metrics) {
        for (qsizetype c = 0; c < cells.size(); ++c)
            natural[c] = std::max(natural[c], metrics.horizontalAdvance(cells[c]) + 2 * kCellPadX + 1);
    };
    // The header and footer are measured bold because they are painted bold.
    widen(table.header, bold);
    for (const QStringList &row : table.rows)
        widen(row, fm);
    widen(table.footer, bold);
    qreal sum = 0;
    for (qreal w : natural)
        sum += w;
    // Scaling keeps the proportions and makes the widths add up to total: natural widths 100 and
    // 300 over a total of 800 become 200 and 600.
    for (qreal &w : natural)
        w = w * total / sum;
    return natural;
}

qreal rowHeight(const QStringList &cells, const QList<qreal> &widths, const QFontMetricsF &fm)
{
    // A row is at least one line tall even when every cell is empty; cells past the known widths
    // are not measured.
    qreal h = fm.height();
    for (qsizetype c = 0; c < cells.size() && c < widths.size(); ++c)
        h = std::max(h, textHeight(fm, cells[c], widths[c] - 2 * kCellPadX));
    return h + 2 * kCellPadY;
}

qreal bandHeight(const QFontMetricsF &fm)
{
    // One line plus 10 pixels, used both for the page header band and for the page number band.
    return fm.height() + 10;
}

} // namespace

QString pageNumberText(int page, int count)
{
    return QStringLiteral("Página %1 de %2").arg(page).arg(count);
}

// Each row becomes one text per column; a column without a text function leaves its cell empty.
ReportTable reportTable(const QJsonArray &rows, const QList<ReportColumn> &columns, const QString &footerLabel)
{
    ReportTable table;
    QList<double> sums(columns.size(), 0.0);
    bool anyTotal = false;
    for (const ReportColumn &c : columns) {
        table.header.append(c.header);
        table.alignments.append(c.alignment);
        anyTotal = anyTotal || c.total != ReportColumn::Total::None;
    }
    for (const QJsonValue &v : rows) {
        const QJsonObject row = v.toObject();
        QStringList cells;
        for (qsizetype i = 0; i < columns.size(); ++i) {
            const ReportColumn &c = columns.at(i);
            cells.append(c.text ? c.text(row) : QString());
            // Only totalled columns with a value function add up; a Count column sums whatever
            // value returns, so returning 1 per row counts the rows.
            if (c.total != ReportColumn::Total::None && c.value)
                sums[i] += c.value(row);
        }
        table.rows.append(cells);
    }
    // The footer appears only when some column has a total and there is at least one row;
    // untotalled columns stay blank except column 0, which carries footerLabel. Columns Cliente
    // (None) and Valor (Money) over values 10.5 and 4.5 give footer [footerLabel, money of 15].
    if (anyTotal && !rows.isEmpty()) {
        for (qsizetype i = 0; i < columns.size(); ++i) {
            switch (columns.at(i).total) {
            case ReportColumn::Total::Money:
                table.footer.append(fmt::money(sums.at(i)));
                break;
            case ReportColumn::Total::Count:
                table.footer.append(fmt::count(sums.at(i)));
                break;
            case ReportColumn::Total::None:
                table.footer.append(i == 0 ? footerLabel : QString());
                break;
            }
        }
    }
    return table;
}

Report &Report::heading(const QString &text)
{
    // Blocks keep the order of the calls, which is the order they are laid out in; each method
    // returns the report so calls chain.
    m_blocks.append({Kind::Heading, text, {}, 0, nullptr});
    return *this;
}

Report &Report::text(const QString &text)
{
    m_blocks.append({Kind::Text, text, {}, 0, nullptr});
    return *this;
}

Report &Report::parameter(const QString &label, const QString &value)
{
    return text(QStringLiteral("%1: %2").arg(label, value));
}

Report &Report::table(ReportTable table)
{
    m_blocks.append({Kind::Table, {}, std::move(table), 0, nullptr});
    return *this;
}

// Totals become a one-row table: the labels as the header, the values as the row, all
// left-aligned.
Report &Report::totals(const QList<std::pair<QString, QString>> &totals)
{
    ReportTable table;
    QStringList values;
    for (const auto &[label, value] : totals) {
        table.header.append(label);
        values.append(value);
        table.alignments.append(Qt::AlignLeft);
    }
    table.rows.append(values);
    return this->table(std::move(table));
}

Report &Report::chart(qreal height, ChartPainter paint)
{
    // The painter is held by a shared pointer, so copies of the report, such as the one a preview
    // window keeps, share it.
    m_blocks.append({Kind::Chart, {}, {}, height, std::make_shared<ChartPainter>(std::move(paint))});
    return *this;
}

// Both values are stored for the header band of every page; layoutReport asks hasPageHeader before
// reserving room for it.
Report &Report::pageHeader(const QString &company, const QString &period)
{
    m_company = company;
    m_period = period;
    return *this;
}

QFont reportFont()
{
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);
    // The pixel size is in the 96-dpi layout space; headings use it plus 5, so 16 pixels.
    font.setPixelSize(11);
    return font;
}

ReportLayout layoutReport(const Report &report, const QSizeF &pageSize, const QFont &font)
{
    QFont boldFont = font;
    boldFont.setBold(true);
    QFont headingFont = boldFont;
    headingFont.setPixelSize(font.pixelSize() + 5);
    const QFontMetricsF fm(font), bold(boldFont), heading(headingFont);
    // All sizes here are in 96-dpi pixels; paintReport scales them to the device.
    const qreal width = pageSize.width() - 2 * kMarginPx;
    // The company and period above the content, the page number under it.
    const qreal top = kMarginPx + (report.hasPageHeader() ? bandHeight(fm) : 0);
    const qreal bottom = pageSize.height() - kMarginPx - bandHeight(fm);

    ReportLayout layout;
    int page = 0;
    qreal y = top;
    auto place = [&](PlacedItem item, qreal height, const PlacedItem *repeatOnBreak) {
        // An item that does not fit moves to a new page unless it already starts at the top; an
        // item taller than the page is then placed anyway and runs past the bottom instead of
        // breaking forever. With bottom 1000, a 20-pixel row at y 990 goes to the next page, under
        // a repeated header.
        if (y + height > bottom && y > top) {
            ++page;
            y = top;
            if (repeatOnBreak) {
                // The copy of the table header takes the new page and its top, and the row goes
                // under it.
                PlacedItem header = *repeatOnBreak;
                header.page = page;
                header.rect.moveTop(y);
                y += header.rect.height();
                layout.items.append(header);
            }
        }
        item.page = page;
        item.rect = QRectF(kMarginPx, y, width, height);
        y += height;
        layout.items.append(item);
    };

    for (qsizetype b = 0; b < report.blocks().size(); ++b) {
        const Report::Block &block = report.blocks().at(b);
        switch (block.kind) {
        case Report::Kind::Heading:
            place({PlacedItem::Kind::Heading, 0, {}, {block.text}, {}, {}}, textHeight(heading, block.text, width) + 8,
                  nullptr);
            break;
        case Report::Kind::Text:
            place({PlacedItem::Kind::Text, 0, {}, {block.text}, {}, {}}, textHeight(fm, block.text, width) + 4,
                  nullptr);
            break;
        case Report::Kind::Table: {
            const ReportTable &t = block.table;
            const QList<qreal> widths = columnWidths(t, fm, bold, width);
            PlacedItem header{PlacedItem::Kind::HeaderRow, 0, {}, t.header, widths, t.alignments};
            const qreal headerHeight = t.header.isEmpty() ? 0 : rowHeight(t.header, widths, bold);
            // The header's top is set again when it is placed; the copy repeated on breaks only
            // moves it.
            header.rect = QRectF(kMarginPx, 0, width, headerHeight);
            // The header never stands alone at the foot of a page.
            const qreal firstRow = t.rows.isEmpty() ? 0 : rowHeight(t.rows.first(), widths, fm);
            const qreal emptyHeight = fm.height() + 2 * kCellPadY;
            const qreal afterHeader = t.rows.isEmpty() ? emptyHeight : firstRow;
            // Breaks before the header when it and the first row (or the empty-table line) would
            // not both fit, unless already at the top.
            if (!t.header.isEmpty() && y + headerHeight + afterHeader > bottom && y > top) {
                ++page;
                y = top;
            }
            if (!t.header.isEmpty())
                place(header, headerHeight, nullptr);
            const PlacedItem *repeat = t.header.isEmpty() ? nullptr : &header;
            if (t.rows.isEmpty())
                place({PlacedItem::Kind::EmptyRow, 0, {}, {kNoRecords}, {}, {}}, emptyHeight, repeat);
            for (const QStringList &row : t.rows)
                place({PlacedItem::Kind::BodyRow, 0, {}, row, widths, t.alignments}, rowHeight(row, widths, fm),
                      repeat);
            if (!t.footer.isEmpty())
                place({PlacedItem::Kind::FooterRow, 0, {}, t.footer, widths, t.alignments},
                      rowHeight(t.footer, widths, bold), repeat);
            // This gap can leave y past bottom; the next item then starts a new page.
            y += 10; // space after a table
            break;
        }
        case Report::Kind::Chart: {
            PlacedItem chart{PlacedItem::Kind::Chart, 0, {}, {}, {}, {}};
            // The block index lets paintItem find the chart's painter in the report.
            chart.block = static_cast<int>(b);
            // The height is capped to the content height of one page, so a chart never needs more
            // than one page.
            place(chart, std::min(block.height, bottom - top), nullptr);
            y += 10;
            break;
        }
        }
    }
    // An empty report still gets one page, so its header band and page number still print.
    layout.pageCount = layout.items.isEmpty() ? 1 : page + 1;
    // Marks are kept apart from items so that each page gets them once, at fixed places: the
    // header band at the top margin and the page number band above the bottom margin.
    for (int p = 0; p < layout.pageCount; ++p) {
        if (report.hasPageHeader())
            layout.pageMarks.append({PlacedItem::Kind::PageHeader,
                                     p,
                                     QRectF(kMarginPx, kMarginPx, width, bandHeight(fm)),
                                     {report.company(), report.period()},
                                     {},
                                     {}});
        layout.pageMarks.append(
            {PlacedItem::Kind::PageFooter,
             p,
             QRectF(kMarginPx, pageSize.height() - kMarginPx - bandHeight(fm), width, bandHeight(fm)),
             {pageNumberText(p + 1, layout.pageCount)},
             {},
             {}});
    }
    return layout;
}

namespace {

// Builds the same fonts as layoutReport, so text is painted at the sizes it was measured with.
void paintItem(QPainter &painter, const PlacedItem &item, const Report &report, const QFont &font)
{
    QFont boldFont = font;
    boldFont.setBold(true);
    QFont headingFont = boldFont;
    headingFont.setPixelSize(font.pixelSize() + 5);
    painter.setPen(kText);
    switch (item.kind) {
    case PlacedItem::Kind::Heading:
        painter.setFont(headingFont);
        painter.drawText(item.rect, kTextFlags, item.cells.value(0));
        break;
    case PlacedItem::Kind::Text:
        painter.setFont(font);
        painter.drawText(item.rect, kTextFlags, item.cells.value(0));
        break;
    case PlacedItem::Kind::HeaderRow:
    case PlacedItem::Kind::BodyRow:
    case PlacedItem::Kind::FooterRow: {
        const bool body = item.kind == PlacedItem::Kind::BodyRow;
        // Header and footer rows are filled first, so borders and text land on top of the fill.
        if (!body)
            painter.fillRect(item.rect, item.kind == PlacedItem::Kind::HeaderRow ? kHeaderBg : kFooterBg);
        painter.setFont(body ? font : boldFont);
        qreal x = item.rect.left();
        for (qsizetype c = 0; c < item.columnWidths.size(); ++c) {
            const QRectF cell(x, item.rect.top(), item.columnWidths[c], item.rect.height());
            // The pen switches per cell: the border pen for the frame, the text pen for the
            // content.
            painter.setPen(QPen(kBorder, 1));
            painter.drawRect(cell);
            painter.setPen(kText);
            // A column without an alignment falls back to left; text is always top-aligned inside
            // the padded cell.
            const Qt::Alignment align = item.alignments.value(c, Qt::AlignLeft);
            painter.drawText(cell.adjusted(kCellPadX, kCellPadY, -kCellPadX, -kCellPadY),
                             kTextFlags | int(align) | Qt::AlignTop, item.cells.value(c));
            x += item.columnWidths[c];
        }
        break;
    }
    case PlacedItem::Kind::EmptyRow:
        painter.setPen(QPen(kBorder, 1));
        painter.drawRect(item.rect);
        painter.setPen(kText);
        painter.setFont(font);
        painter.drawText(item.rect, Qt::AlignCenter, item.cells.value(0));
        break;
    case PlacedItem::Kind::Chart: {
        const Report::Block &block = report.blocks().at(item.block);
        // A chart block without a painter, or with an empty one, leaves its space blank.
        if (block.paint && *block.paint) {
            painter.save();
            // Clipping keeps the chart inside its rect, and save/restore keeps its pen, font or
            // clip from reaching later items.
            painter.setClipRect(item.rect);
            (*block.paint)(painter, item.rect);
            painter.restore();
        }
        break;
    }
    case PlacedItem::Kind::PageHeader:
        painter.setFont(boldFont);
        painter.drawText(item.rect, Qt::AlignLeft | Qt::AlignTop, item.cells.value(0));
        painter.setFont(font);
        painter.drawText(item.rect, Qt::AlignRight | Qt::AlignTop, item.cells.value(1));
        painter.setPen(QPen(kBorder, 1));
        // The rule sits 4 pixels above the bottom of the band, under the company and the period.
        painter.drawLine(item.rect.bottomLeft() - QPointF(0, 4), item.rect.bottomRight() - QPointF(0, 4));
        break;
    case PlacedItem::Kind::PageFooter:
        painter.setFont(font);
        painter.drawText(item.rect, Qt::AlignRight | Qt::AlignBottom, item.cells.value(0));
        break;
    }
}

} // namespace

int paintReport(const Report &report, QPagedPaintDevice &device)
{
    QPainter painter(&device);
    // Painting cannot begin, for example when the PDF file cannot be opened; 0 pages tells the
    // caller nothing was written.
    if (!painter.isActive())
        return 0;
    // Layout works in 96-dpi pixels; at 300 dpi the scale is 3.125, so an A4 page about 2480
    // device pixels wide is laid out about 794 wide.
    const qreal scale = device.logicalDpiX() / 96.0;
    const QSizeF pageSize(device.width() / scale, device.height() / scale);
    const QFont font = reportFont();
    const ReportLayout layout = layoutReport(report, pageSize, font);

    painter.scale(scale, scale);
    // Page by page: the content, then the page's header and number.
    QList<QList<const PlacedItem *>> pages(layout.pageCount);
    // Items arrive in layout order, so each page paints its content in that order before its
    // marks.
    for (const PlacedItem &item : layout.items)
        pages[item.page].append(&item);
    for (const PlacedItem &mark : layout.pageMarks)
        pages[mark.page].append(&mark);
    for (int currentPage = 0; currentPage < layout.pageCount; ++currentPage) {
        // newPage runs only between pages; starting the painter already opened the first one.
        if (currentPage > 0)
            device.newPage();
        for (const PlacedItem *placed : std::as_const(pages[currentPage]))
            paintItem(painter, *placed, report, font);
    }
    return layout.pageCount;
}

int writePdf(const Report &report, const QString &path, const QString &title)
{
    QPdfWriter pdf(path);
    pdf.setTitle(title);
    pdf.setCreator(QStringLiteral("Orvala ERP"));
    // The page size and resolution are set before paintReport starts painting, so the first page
    // already has them.
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setResolution(300);
    return paintReport(report, pdf);
}

void previewReport(const Report &report, const QString &title, QWidget *parent)
{
    // Each preview window gets its own printer, apart from the one ReportArea keeps.
    auto *printer = new QPrinter(QPrinter::HighResolution);
    printer->setDocName(title);
    auto *dialog = new QPrintPreviewDialog(printer, parent);
    dialog->setObjectName(QStringLiteral("printPreviewDialog"));
    dialog->setWindowTitle(title);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QPrintPreviewDialog::paintRequested, dialog,
                     [report](QPrinter *p) { paintReport(report, *p); });
    // QPrinter is not a QObject and the dialog does not own it, so it is freed when the dialog is
    // destroyed on close.
    QObject::connect(dialog, &QObject::destroyed, [printer] { delete printer; });
    dialog->open();
}

} // namespace orvala::print

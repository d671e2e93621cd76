#include "ui/shell/widgets/reportprinter.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include <algorithm>

namespace orvala::print {

namespace {

const QColor kText(0x11, 0x11, 0x11);
const QColor kBorder(0xcc, 0xcc, 0xcc);
const QColor kHeaderBg(0xee, 0xee, 0xee);
const QColor kFooterBg(0xf0, 0xf0, 0xf0);

constexpr int kTextFlags = Qt::TextWordWrap;

qreal textHeight(const QFontMetricsF &fm, const QString &text, qreal width)
{
    return fm.boundingRect(QRectF(0, 0, width, 1e6), kTextFlags, text).height();
}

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
    widen(table.header, bold);
    for (const QStringList &row : table.rows)
        widen(row, fm);
    widen(table.footer, bold);
    qreal sum = 0;
    for (qreal w : natural)
        sum += w;
    for (qreal &w : natural)
        w = w * total / sum;
    return natural;
}

qreal rowHeight(const QStringList &cells, const QList<qreal> &widths, const QFontMetricsF &fm)
{
    qreal h = fm.height();
    for (qsizetype c = 0; c < cells.size() && c < widths.size(); ++c)
        h = std::max(h, textHeight(fm, cells[c], widths[c] - 2 * kCellPadX));
    return h + 2 * kCellPadY;
}

} // namespace

Report &Report::heading(const QString &text)
{
    m_blocks.append({Kind::Heading, text, {}});
    return *this;
}

Report &Report::text(const QString &text)
{
    m_blocks.append({Kind::Text, text, {}});
    return *this;
}

Report &Report::table(ReportTable table)
{
    m_blocks.append({Kind::Table, {}, std::move(table)});
    return *this;
}

QFont reportFont()
{
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);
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
    const qreal width = pageSize.width() - 2 * kMarginPx;
    const qreal bottom = pageSize.height() - kMarginPx;

    ReportLayout layout;
    int page = 0;
    qreal y = kMarginPx;
    auto place = [&](PlacedItem item, qreal height, const PlacedItem *repeatOnBreak) {
        if (y + height > bottom && y > kMarginPx) {
            ++page;
            y = kMarginPx;
            if (repeatOnBreak) {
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

    for (const Report::Block &block : report.blocks()) {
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
            header.rect = QRectF(kMarginPx, 0, width, headerHeight);
            // The header never stands alone at the foot of a page.
            const qreal firstRow = t.rows.isEmpty() ? 0 : rowHeight(t.rows.first(), widths, fm);
            if (!t.header.isEmpty() && y + headerHeight + firstRow > bottom && y > kMarginPx) {
                ++page;
                y = kMarginPx;
            }
            if (!t.header.isEmpty())
                place(header, headerHeight, nullptr);
            const PlacedItem *repeat = t.header.isEmpty() ? nullptr : &header;
            for (const QStringList &row : t.rows)
                place({PlacedItem::Kind::BodyRow, 0, {}, row, widths, t.alignments}, rowHeight(row, widths, fm),
                      repeat);
            if (!t.footer.isEmpty())
                place({PlacedItem::Kind::FooterRow, 0, {}, t.footer, widths, t.alignments},
                      rowHeight(t.footer, widths, bold), repeat);
            y += 10; // space after a table
            break;
        }
        }
    }
    layout.pageCount = layout.items.isEmpty() ? 1 : page + 1;
    return layout;
}

int paintReport(const Report &report, QPagedPaintDevice &device)
{
    QPainter painter(&device);
    if (!painter.isActive())
        return 0;
    const qreal scale = device.logicalDpiX() / 96.0;
    const QSizeF pageSize(device.width() / scale, device.height() / scale);
    const QFont font = reportFont();
    const ReportLayout layout = layoutReport(report, pageSize, font);
    QFont boldFont = font;
    boldFont.setBold(true);
    QFont headingFont = boldFont;
    headingFont.setPixelSize(font.pixelSize() + 5);

    painter.scale(scale, scale);
    int currentPage = 0;
    for (const PlacedItem &item : layout.items) {
        while (currentPage < item.page) {
            device.newPage();
            ++currentPage;
        }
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
            if (!body)
                painter.fillRect(item.rect, item.kind == PlacedItem::Kind::HeaderRow ? kHeaderBg : kFooterBg);
            painter.setFont(body ? font : boldFont);
            qreal x = item.rect.left();
            for (qsizetype c = 0; c < item.columnWidths.size(); ++c) {
                const QRectF cell(x, item.rect.top(), item.columnWidths[c], item.rect.height());
                painter.setPen(QPen(kBorder, 1));
                painter.drawRect(cell);
                painter.setPen(kText);
                const Qt::Alignment align = item.alignments.value(c, Qt::AlignLeft);
                painter.drawText(cell.adjusted(kCellPadX, kCellPadY, -kCellPadX, -kCellPadY),
                                 kTextFlags | int(align) | Qt::AlignTop, item.cells.value(c));
                x += item.columnWidths[c];
            }
            break;
        }
        }
    }
    return layout.pageCount;
}

void previewReport(const Report &report, const QString &title, QWidget *parent)
{
    auto *printer = new QPrinter(QPrinter::HighResolution);
    printer->setDocName(title);
    auto *dialog = new QPrintPreviewDialog(printer, parent);
    dialog->setObjectName(QStringLiteral("printPreviewDialog"));
    dialog->setWindowTitle(title);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QPrintPreviewDialog::paintRequested, dialog,
                     [report](QPrinter *p) { paintReport(report, *p); });
    QObject::connect(dialog, &QObject::destroyed, [printer] { delete printer; });
    dialog->open();
}

} // namespace orvala::print

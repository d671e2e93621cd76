/*
 * Lays label copies out in rows and paints them on the screen, a printer or a PDF. layout() walks
 * the lines in order, placing clampCopies(qtd) copies of each from left to right and wrapping when
 * a label would cross the right margin; with a page height it also moves rows onto new pages.
 * paint() draws only the placed labels of one page that meet a clip rectangle. print() converts
 * the device's resolution to 96-dpi label pixels, lays out one page-sized sheet and paints it page
 * by page; writePdf() runs print() on an A4 PDF writer.
 */
#include "ui/inventory/labelsheet.h"

#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>

namespace orvala::inventory {

LabelSheet::LabelSheet(QList<LabelLine> lines, LabelOptions options, QHash<int, QImage> qrImages)
    : m_lines(std::move(lines)), m_options(options), m_qr(std::move(qrImages))
{
}

int LabelSheet::labelCount() const
{
    // Copies are clamped exactly as layout() clamps them, so this count equals the number of
    // labels placed and serves as the reserve size.
    int count = 0;
    for (const LabelLine &line : m_lines)
        count += clampCopies(line.qtd);
    return count;
}

LabelSheet::Layout LabelSheet::layout(qreal width, qreal pageHeight) const
{
    const LabelPainter painter(m_options);
    Layout result;
    result.pageCount = 1;
    result.labels.reserve(labelCount());
    int page = 0;
    qreal x = kSpacing;
    qreal y = kSpacing;
    qreal rowHeight = 0;
    int rowStart = 0;
    for (int i = 0; i < m_lines.size(); ++i) {
        const LabelLine &line = m_lines.at(i);
        // Every copy of a line has the same size, so it is measured once per line.
        const QSizeF size = painter.size(line, qrOf(line));
        for (int copy = 0; copy < clampCopies(line.qtd); ++copy) {
            // A full row: the next label starts a row below.
            if (x > kSpacing && x + size.width() > width - kSpacing) {
                y += rowHeight + kSpacing;
                x = kSpacing;
                rowHeight = 0;
                rowStart = static_cast<int>(result.labels.size());
            }
            // A row that grows past the page's foot moves whole to the next
            // page (a row alone on a page stays, however tall).
            if (pageHeight > 0 && y + std::max(rowHeight, size.height()) > pageHeight - kSpacing && y > kSpacing) {
                ++page;
                // The labels already in this row are moved up by the same shift and relabelled
                // with the new page, so the row starts at kSpacing there; the current label is
                // then appended at the reset y.
                const qreal shift = y - kSpacing;
                for (int k = rowStart; k < result.labels.size(); ++k) {
                    result.labels[k].page = page;
                    result.labels[k].rect.translate(0, -shift);
                }
                y = kSpacing;
            }
            result.labels.append({i, page, QRectF(QPointF(x, y), size)});
            rowHeight = std::max(rowHeight, size.height());
            x += size.width() + kSpacing;
        }
    }
    result.pageCount = page + 1;
    // The bottom of the last row plus the bottom margin, or 0 with no labels; y restarts on each
    // page, so this is only the screen's height.
    result.height = result.labels.isEmpty() ? 0 : y + rowHeight + kSpacing;
    return result;
}

void LabelSheet::paint(QPainter &painter, const Layout &layout, const QRectF &clip, int page) const
{
    const LabelPainter labelPainter(m_options);
    for (const Placed &placed : layout.labels) {
        if (placed.page != page || !placed.rect.intersects(clip))
            continue;
        const LabelLine &line = m_lines.at(placed.line);
        labelPainter.paint(painter, placed.rect.topLeft(), line, qrOf(line));
    }
}

int LabelSheet::print(QPagedPaintDevice &device) const
{
    device.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    QPainter painter(&device);
    // An inactive painter means the device could not be opened (for a PDF, a path that cannot be
    // written), and 0 pages reports that.
    if (!painter.isActive())
        return 0;
    // Labels are sized in 96-dpi pixels: at 300 dpi the scale is 3.125, so an A4 page 2480 device
    // pixels wide becomes about 794 layout pixels.
    const qreal scale = device.logicalDpiX() / 96.0;
    const QSizeF page(device.width() / scale, device.height() / scale);
    const Layout placed = layout(page.width(), page.height());
    painter.scale(scale, scale);
    const QRectF whole(QPointF(0, 0), page);
    for (int p = 0; p < placed.pageCount; ++p) {
        // The painter already stands on the first page; each further page needs newPage() first.
        if (p > 0)
            device.newPage();
        paint(painter, placed, whole, p);
    }
    return placed.pageCount;
}

int LabelSheet::writePdf(const QString &path) const
{
    QPdfWriter pdf(path);
    pdf.setTitle(QStringLiteral("Etiquetas"));
    pdf.setCreator(QStringLiteral("Orvala ERP"));
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setResolution(300);
    return print(pdf);
}

} // namespace orvala::inventory

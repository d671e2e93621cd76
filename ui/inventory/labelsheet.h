#pragma once

// The labels to print: every line's label repeated `qtd` times, lines in
// order, copies side by side and wrapping to the next row when the row is
// full. The same sheet is painted on the screen's preview, the printer and
// the PDF file; on paper a row that does not fit the rest of a page starts
// the next page, so no label is ever split.

#include "ui/inventory/labelpainter.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QRectF>

class QPagedPaintDevice;
class QPainter;

namespace orvala::inventory {

class LabelSheet
{
public:
    static constexpr qreal kSpacing = 8; // between labels and around the sheet

    struct Placed
    {
        int line = 0; // index into lines()
        int page = 0;
        QRectF rect;
    };
    struct Layout
    {
        QList<Placed> labels;
        int pageCount = 0; // 1 on the screen
        qreal height = 0;  // the screen's sheet height
    };

    LabelSheet() = default;
    LabelSheet(QList<LabelLine> lines, LabelOptions options, QHash<int, QImage> qrImages);

    const QList<LabelLine> &lines() const { return m_lines; }
    const LabelOptions &options() const { return m_options; }
    int labelCount() const;
    QImage qrOf(const LabelLine &line) const { return m_qr.value(line.cod); }

    // The labels laid out across `width`; with a `pageHeight`, in pages.
    Layout layout(qreal width, qreal pageHeight = 0) const;
    // Paints the labels of `layout` that meet `clip` (page `page`).
    void paint(QPainter &painter, const Layout &layout, const QRectF &clip, int page = 0) const;
    // Paints every page on a printer or PDF writer; returns the page count.
    int print(QPagedPaintDevice &device) const;
    // Writes an A4 PDF titled "Etiquetas"; its page count, or 0 when the
    // file cannot be written.
    int writePdf(const QString &path) const;

private:
    QList<LabelLine> m_lines;
    LabelOptions m_options;
    QHash<int, QImage> m_qr;
};

} // namespace orvala::inventory

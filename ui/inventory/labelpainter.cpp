/*
 * Measures and paints one product label. A rounded white frame holds the name in up to kNameLines
 * lines, then the Code 128 barcode, or the product code when there is no barcode, then an optional
 * QR image and an optional price. size and paint add the same parts through lineHeight, codeHeight
 * and showsQr, so the space size returns is exactly the space paint fills. Width, text size and QR
 * side come from the size table. The copy-count helpers that the label lines model uses also live
 * here.
 */
#include "ui/inventory/labelpainter.h"

#include "ui/shell/widgets/formatters.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <cmath>

namespace orvala::inventory {

namespace {

const LabelSizeInfo kSizes[] = {
    {LabelSize::Small, "pequena", "Pequena", 128, 9, 40},
    {LabelSize::Medium, "media", "Média", 176, 10, 56},
    {LabelSize::Large, "grande", "Grande", 224, 12, 72},
};

QFont labelFont(int pixelSize, QFont::Weight weight)
{
    // The sans-serif style hint lets the system pick another sans font when Arial is not
    // installed.
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

// The name in at most `maxLines` centred lines of `width`, broken inside a
// long word when needed; a longer name ends the last line with "…".
void drawName(QPainter &painter, const QRectF &box, const QString &name, const QFont &font, int maxLines)
{
    // The layout uses the painter's device, so its line breaks match the device the text is drawn
    // on.
    QTextLayout layout(name, font, painter.device());
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QList<QTextLine> lines;
    // One line past maxLines may be created, only to learn that the name does not fit. That extra
    // line is never drawn.
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(box.width());
        lines.append(line);
        if (lines.size() > maxLines)
            break;
    }
    layout.endLayout();
    const bool cut = lines.size() > maxLines;
    // With maxLines 2 and a name needing three lines, cut is true and two lines are drawn. A
    // one-line name in a box of two line heights starts half a line below the top.
    const int shown = static_cast<int>(std::min<qsizetype>(lines.size(), maxLines));
    const QFontMetricsF metrics(font, painter.device());
    const qreal lineHeight = box.height() / maxLines;
    // Centred in the box when the name takes fewer lines.
    qreal y = box.top() + (box.height() - shown * lineHeight) / 2;
    painter.setFont(font);
    for (int i = 0; i < shown; ++i) {
        const QTextLine &line = lines.at(i);
        QString text = name.mid(line.textStart(), line.textLength()).trimmed();
        // The last shown line takes all the remaining text, with its spaces collapsed, and elides
        // it to the box width so that it ends in "…".
        if (cut && i == shown - 1)
            text = metrics.elidedText(name.mid(line.textStart()).simplified(), Qt::ElideRight, box.width());
        painter.drawText(QRectF(box.left(), y, box.width(), lineHeight),
                         Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, text);
        y += lineHeight;
    }
}

} // namespace

const LabelSizeInfo &labelSizeInfo(LabelSize size)
{
    for (const LabelSizeInfo &info : kSizes) {
        if (info.size == size)
            return info;
    }
    // Any size missing from kSizes falls back to the second row, Média.
    return kSizes[1];
}

int clampCopies(qint64 copies)
{
    // Clamped in 64 bits, so a huge typed number cannot wrap before it is limited to the range 1
    // through kMaxCopies.
    return static_cast<int>(std::clamp<qint64>(copies, 1, kMaxCopies));
}

int copiesFromText(const QString &text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    // Empty or non-numeric text gives 1, never 0. Text of " 7 " gives 7 once trimmed.
    return ok ? clampCopies(value) : 1;
}

void prepareBarcode(LabelLine &line)
{
    // code128 may still return nothing for a barcode it refuses. codeHeight and paint then keep a
    // blank area of barcode height.
    line.code = line.codbrras.isEmpty() ? std::nullopt : barcode::code128(line.codbrras);
}

LabelPainter::LabelPainter(LabelOptions options)
    : m_options(options), m_info(labelSizeInfo(options.size)), m_nameFont(labelFont(m_info.textPx, QFont::DemiBold)),
      m_codeFont(labelFont(m_info.textPx, QFont::Normal)), m_priceFont(labelFont(m_info.textPx, QFont::Bold))
{
    // The code font keeps the pixel size and weight set by labelFont but switches to a monospace
    // family.
    m_codeFont.setFamily(QStringLiteral("DejaVu Sans Mono"));
    m_codeFont.setStyleHint(QFont::Monospace);
}

QString LabelPainter::priceText(const LabelLine &line)
{
    return fmt::money(line.vlrvnd);
}

QString LabelPainter::codeText(const LabelLine &line)
{
    return QStringLiteral("#%1").arg(line.cod);
}

qreal LabelPainter::lineHeight() const
{
    // Rounded up to whole pixels: a textPx of 9 gives ceil(11.7) = 12.
    return std::ceil(m_info.textPx * 1.3);
}

qreal LabelPainter::innerWidth() const
{
    return m_info.width - 2 * (kBorder + kPadding);
}

bool LabelPainter::showsQr(const QImage &qr) const
{
    return m_options.qr && !qr.isNull();
}

qreal LabelPainter::codeHeight(const LabelLine &line) const
{
    if (line.codbrras.isEmpty())
        return lineHeight();
    // A barcode Zint refuses keeps its place, blank.
    if (!line.code)
        return barcode::kMarginPx * 2 + barcode::kBarHeightPx;
    return barcode::code128Height(*line.code, innerWidth());
}

QSizeF LabelPainter::size(const LabelLine &line, const QImage &qr) const
{
    // Border and padding at top and bottom, the name lines, a gap and the code area. A QR adds a
    // gap plus its side, and a price adds a gap plus one line. The sum is rounded up. paint must
    // advance through the same parts in the same order.
    qreal height = 2 * (kBorder + kPadding) + kNameLines * lineHeight() + kGap + codeHeight(line);
    if (showsQr(qr))
        height += kGap + m_info.qrWidth;
    if (m_options.price)
        height += kGap + lineHeight();
    return {m_info.width, std::ceil(height)};
}

void LabelPainter::paint(QPainter &painter, const QPointF &at, const LabelLine &line, const QImage &qr) const
{
    const QSizeF whole = size(line, qr);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    // The pen stroke straddles the path, so insetting the frame by half the border keeps the whole
    // stroke inside the measured size.
    const QRectF frame(at + QPointF(kBorder / 2, kBorder / 2), whole - QSizeF(kBorder, kBorder));
    painter.setPen(QPen(QColor(0xcc, 0xcc, 0xcc), kBorder));
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(frame, kRadius, kRadius);

    const qreal left = at.x() + kBorder + kPadding;
    const qreal width = innerWidth();
    qreal y = at.y() + kBorder + kPadding;
    painter.setPen(Qt::black);
    drawName(painter, QRectF(left, y, width, kNameLines * lineHeight()), line.nome, m_nameFont, kNameLines);
    y += kNameLines * lineHeight() + kGap;

    const qreal codeH = codeHeight(line);
    // Without a barcode the grey "#cod" text fills the single line that codeHeight reserved. A
    // refused barcode draws nothing in its space.
    if (line.codbrras.isEmpty()) {
        painter.setFont(m_codeFont);
        painter.setPen(QColor(0x55, 0x55, 0x55));
        painter.drawText(QRectF(left, y, width, codeH), Qt::AlignCenter | Qt::TextSingleLine, codeText(line));
    } else if (line.code) {
        barcode::paintCode128(painter, QRectF(left, y, width, codeH), *line.code);
    }
    y += codeH;

    if (showsQr(qr)) {
        y += kGap;
        // The QR square is centred horizontally within the inner width.
        const QRectF target(left + (width - m_info.qrWidth) / 2, y, m_info.qrWidth, m_info.qrWidth);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.drawImage(target, qr);
        y += m_info.qrWidth;
    }
    if (m_options.price) {
        y += kGap;
        painter.setFont(m_priceFont);
        painter.setPen(Qt::black);
        painter.drawText(QRectF(left, y, width, lineHeight()), Qt::AlignCenter | Qt::TextSingleLine, priceText(line));
    }
    painter.restore();
}

} // namespace orvala::inventory

#pragma once

// Code 128 and QR Code for the product labels, drawn by Zint. A barcode is
// kept as Zint's vector output (bars as rectangles in CSS pixels), so a
// printer or PDF paints it at its own resolution and the bars stay sharp;
// the QR code is an image of a fixed width.

#include <QImage>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

class QPainter;

namespace orvala::inventory::barcode {

// Code 128 as labels print it: 1.5 px modules, bars 40 px high, the text
// under them in a 10 px font, a 4 px margin on every side.
inline constexpr qreal kModulePx = 1.5;
inline constexpr qreal kBarHeightPx = 40;
inline constexpr qreal kTextPx = 10;
inline constexpr qreal kTextGapPx = 2;
inline constexpr qreal kMarginPx = 4;
// QR Code: level M, a quiet zone of one module, an image 80 px wide.
inline constexpr int kQrImagePx = 80;
inline constexpr int kQrQuietModules = 1;

struct Code128
{
    QList<QRectF> bars; // from the top-left corner of the bars
    qreal barsWidth = 0;
    QString text; // the human-readable line
    // The whole drawing with its margin and text line.
    QSizeF size() const;
};

// `content` as Code 128, the code sets chosen automatically; none when Zint
// refuses it (empty, or a character outside ISO 8859-1).
std::optional<Code128> code128(const QString &content);

// Paints `code` into `target`, scaled down (never up) to fit its width and
// centred there, black bars on white.
void paintCode128(QPainter &painter, const QRectF &target, const Code128 &code);
// The height the drawing takes when it is at most `width` wide.
qreal code128Height(const Code128 &code, qreal width);

// `content` as a QR Code at error-correction level M with a one-module
// quiet zone, `widthPx` square; a null image when Zint refuses it.
QImage qrCode(const QString &content, int widthPx = kQrImagePx);

} // namespace orvala::inventory::barcode

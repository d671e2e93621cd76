/*
 * Turns text into a Code 128 barcode or a QR code using Zint. Both go through one encoding helper
 * that returns Zint's vector output, or nothing when Zint refuses the input. Code 128 bars are
 * kept as rectangles, so they can be measured and painted scaled, with a margin and a text line.
 * The QR code is painted into a square image instead.
 */
#include "ui/inventory/barcodes.h"

#include <QFont>
#include <QPainter>

#include <zint.h>

#include <functional>
#include <memory>

namespace orvala::inventory::barcode {

namespace {

// Ties the Zint symbol to a `unique_ptr`, so it is freed on every early return in `encode`.
struct SymbolDeleter
{
    void operator()(zint_symbol *symbol) const { ZBarcode_Delete(symbol); }
};
using Symbol = std::unique_ptr<zint_symbol, SymbolDeleter>;

// Encodes `content` (UTF-8) and lays it out as vectors; none on refusal.
Symbol encode(int symbology, const QString &content, const std::function<void(zint_symbol &)> &setUp)
{
    // Empty content is refused before Zint is ever created.
    if (content.isEmpty())
        return {};
    Symbol symbol(ZBarcode_Create());
    if (!symbol)
        return {};
    symbol->symbology = symbology;
    symbol->input_mode = UNICODE_MODE;
    // Runs after the symbology and input mode are set but before encoding, so the caller can only
    // adjust the remaining settings.
    setUp(*symbol);
    const QByteArray data = content.toUtf8();
    const int encoded = ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char *>(data.constData()),
                                        static_cast<int>(data.size()));
    // Results below `ZINT_ERROR` (warnings) are still accepted.
    if (encoded >= ZINT_ERROR)
        return {};
    if (ZBarcode_Buffer_Vector(symbol.get(), 0) >= ZINT_ERROR || !symbol->vector)
        return {};
    return symbol;
}

QFont textFont()
{
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(static_cast<int>(kTextPx));
    return font;
}

} // namespace

QSizeF Code128::size() const
{
    // The bar width plus a margin on each side. The height is margin + bars + gap + text + margin,
    // which is 4+40+2+10+4 = 60.
    return {barsWidth + 2 * kMarginPx, kMarginPx + kBarHeightPx + kTextGapPx + kTextPx + kMarginPx};
}

std::optional<Code128> code128(const QString &content)
{
    // Zint's vector unit is half a module at scale 1.
    const Symbol symbol = encode(BARCODE_CODE128, content, [](zint_symbol &s) {
        // With `kModulePx` at 1.5 the scale is 0.75. The height is given in modules, 40/1.5 ≈
        // 26.7, which gives 40 px bars.
        s.scale = static_cast<float>(kModulePx / 2);
        s.height = static_cast<float>(kBarHeightPx / kModulePx);
        s.show_hrt = 1;
    });
    if (!symbol)
        return std::nullopt;
    Code128 code;
    qreal right = 0;
    for (const zint_vector_rect *r = symbol->vector->rectangles; r; r = r->next) {
        const QRectF bar(r->x, r->y, r->width, r->height);
        code.bars.append(bar);
        right = std::max(right, bar.right());
    }
    // The width is the right edge of the last-reaching bar, measured from the bars' origin.
    code.barsWidth = right;
    code.text = QString::fromUtf8(reinterpret_cast<const char *>(symbol->text));
    return code;
}

qreal code128Height(const Code128 &code, qreal width)
{
    const QSizeF full = code.size();
    // The drawing only scales down. For example, a 158 px drawing in a 79 px width is scaled by
    // 0.5 and is 30 px high; a width of zero or less leaves it unscaled.
    const qreal scale = full.width() > width && width > 0 ? width / full.width() : 1.0;
    return full.height() * scale;
}

void paintCode128(QPainter &painter, const QRectF &target, const Code128 &code)
{
    const QSizeF full = code.size();
    const qreal scale = full.width() > target.width() && target.width() > 0 ? target.width() / full.width() : 1.0;
    const qreal left = target.left() + (target.width() - full.width() * scale) / 2;
    painter.save();
    painter.translate(left, target.top());
    painter.scale(scale, scale);
    painter.fillRect(QRectF(QPointF(0, 0), full), Qt::white);
    // Antialiasing is off for the bars so their edges are not blurred, then turned back on for the
    // text.
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const QRectF &bar : code.bars)
        painter.fillRect(bar.translated(kMarginPx, kMarginPx), Qt::black);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setFont(textFont());
    painter.setPen(Qt::black);
    const QRectF textBox(0, kMarginPx + kBarHeightPx + kTextGapPx, full.width(), kTextPx + 2);
    painter.drawText(textBox, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, code.text);
    painter.restore();
}

QImage qrCode(const QString &content, int widthPx)
{
    const Symbol symbol = encode(BARCODE_QRCODE, content, [](zint_symbol &s) {
        s.option_1 = 2; // error correction M
        s.whitespace_width = kQrQuietModules;
        s.whitespace_height = kQrQuietModules;
    });
    // A zero or negative width, or an empty vector, gives a null image.
    if (!symbol || widthPx <= 0 || symbol->vector->width <= 0)
        return {};
    QImage image(widthPx, widthPx, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    // The vector width includes the quiet zone, so the border is scaled along with the modules.
    const qreal scale = widthPx / static_cast<qreal>(symbol->vector->width);
    painter.scale(scale, scale);
    for (const zint_vector_rect *r = symbol->vector->rectangles; r; r = r->next)
        painter.fillRect(QRectF(r->x, r->y, r->width, r->height), Qt::black);
    return image;
}

} // namespace orvala::inventory::barcode

#pragma once

// One product label, as the preview shows it and the printer prints it:
// from top to bottom, centred, black on white inside a thin light-grey
// rounded border, the product's name (bold, at most two lines), its barcode
// as Code 128 or "#{cod}" when it has none, the QR code when the option is
// on, and the sale price when that option is on. Sizes are CSS pixels; the
// caller scales the painter for a printer.

#include "ui/inventory/barcodes.h"

#include <QFont>
#include <QImage>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include <optional>

class QPainter;

namespace orvala::inventory {

// A chosen product and how many copies of its label to print.
struct LabelLine
{
    int cod = 0;
    QString nome;
    QString codbrras;
    double vlrvnd = 0;
    int qtd = 1;
    // The barcode drawing of `codbrras` (none without one, or when it
    // cannot be drawn as Code 128).
    std::optional<barcode::Code128> code;
};

enum class LabelSize { Small, Medium, Large };

struct LabelSizeInfo
{
    LabelSize size = LabelSize::Medium;
    const char *id = "";
    const char *button = "";
    qreal width = 0;
    int textPx = 0;
    qreal qrWidth = 0;
};

// "Pequena" 128 px, "Média" 176 px, "Grande" 224 px.
const LabelSizeInfo &labelSizeInfo(LabelSize size);

struct LabelOptions
{
    LabelSize size = LabelSize::Medium;
    bool qr = true;
    bool price = false;
};

inline constexpr int kMaxCopies = 100;
// The copy count typed by the operator: a whole number from 1 to 100; text
// that is not a number is 1, below 1 is 1, above 100 is 100.
int copiesFromText(const QString &text);
int clampCopies(qint64 copies);

// Makes the line's barcode drawing from its `codbrras`.
void prepareBarcode(LabelLine &line);

class LabelPainter
{
public:
    static constexpr qreal kBorder = 1;
    static constexpr qreal kPadding = 4;
    static constexpr qreal kGap = 2;
    static constexpr qreal kRadius = 4;
    static constexpr int kNameLines = 2;

    explicit LabelPainter(LabelOptions options);

    const LabelOptions &options() const { return m_options; }
    // The label's size; `qr` is the product's QR image (null: none yet).
    QSizeF size(const LabelLine &line, const QImage &qr) const;
    // Paints the label with its top-left corner at `at`.
    void paint(QPainter &painter, const QPointF &at, const LabelLine &line, const QImage &qr) const;

    // The price line's text ("R$ 19,90").
    static QString priceText(const LabelLine &line);
    // What stands for the barcode of a product without one ("#{cod}").
    static QString codeText(const LabelLine &line);

private:
    qreal lineHeight() const;
    qreal innerWidth() const;
    bool showsQr(const QImage &qr) const;
    qreal codeHeight(const LabelLine &line) const;

    LabelOptions m_options;
    LabelSizeInfo m_info;
    QFont m_nameFont;
    QFont m_codeFont;
    QFont m_priceFont;
};

} // namespace orvala::inventory

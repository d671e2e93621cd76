/*
 * Draws each alert row with one delegate instead of a widget per row: a small dot and elided text
 * in the row's tone colour, and the detail text right-aligned in the muted colour. The delegate
 * reads the theme from the ThemeManager on every paint, so a theme switch only needs a viewport
 * repaint. The list's size hint follows the model's row count, and a model reset asks the layout
 * to read it again.
 */
#include "ui/shell/widgets/alertlist.h"

#include "ui/shell/theme/thememanager.h"

#include <QPainter>
#include <QStyledItemDelegate>

namespace orvala {

namespace {

// Row height shared by the delegate's sizeHint and the list's sizeHint, so the two always agree
// with setUniformItemSizes.
constexpr int kRowHeight = 28;

class AlertDelegate : public QStyledItemDelegate
{
public:
    AlertDelegate(theme::ThemeManager &themes, QObject *parent) : QStyledItemDelegate(parent), m_themes(themes) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const theme::Theme &theme = m_themes.current();
        const Tone tone = static_cast<Tone>(index.data(JsonListModel::ToneRole).toInt());
        // Neutral rows use the primary text colour rather than toneColour.
        const QColor colour = tone == Tone::Neutral ? theme.color(theme::Token::TextPrimary) : toneColour(tone, theme);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // With the 8 px inset, the dot of radius 4 centred at left+4 fills the first 8 px of r,
        // and the text starts 16 px in.
        const QRect r = option.rect.adjusted(8, 0, -8, 0);
        painter->setPen(Qt::NoPen);
        painter->setBrush(colour);
        painter->drawEllipse(QPointF(r.left() + 4, r.center().y() + 0.5), 4, 4);
        const QString detail = index.data(JsonListModel::DetailRole).toString();
        // Reserves the detail's advance plus a 12 px gap; a 40 px detail narrows the text rect by
        // 52 px, so long text elides before it.
        const int detailWidth = detail.isEmpty() ? 0 : option.fontMetrics.horizontalAdvance(detail) + 12;
        const QRect textRect = r.adjusted(16, 0, -detailWidth, 0);
        painter->setPen(colour);
        painter->drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                          option.fontMetrics.elidedText(index.data().toString(), Qt::ElideRight, textRect.width()));
        if (!detail.isEmpty()) {
            painter->setPen(theme.color(theme::Token::TextMuted));
            painter->drawText(r, Qt::AlignVCenter | Qt::AlignRight, detail);
        }
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Keeps the base width but fixes every row at kRowHeight.
        return {QStyledItemDelegate::sizeHint(option, index).width(), kRowHeight};
    }

private:
    theme::ThemeManager &m_themes;
};

} // namespace

AlertList::AlertList(theme::ThemeManager &themes, JsonListModel::Text text, QWidget *parent) : QListView(parent)
{
    setObjectName(QStringLiteral("alertList"));
    m_model = new JsonListModel(std::move(text), this);
    setModel(m_model);
    setItemDelegate(new AlertDelegate(themes, this));
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setUniformItemSizes(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    // Colours are read at paint time, so repainting the viewport is enough to recolour the rows.
    connect(&themes, &theme::ThemeManager::themeChanged, viewport(), qOverload<>(&QWidget::update));
    connect(m_model, &QAbstractItemModel::modelReset, this, &QWidget::updateGeometry);
}

QSize AlertList::sizeHint() const
{
    // Between 1 and 8 rows are counted: an empty model asks for 1 × 28 + 4 = 32 px, and 20 rows
    // are capped at 8 × 28 + 4 = 228 px.
    const int rows = std::clamp(m_model->rowCount(), 1, 8);
    return {320, rows * kRowHeight + 4};
}

} // namespace orvala

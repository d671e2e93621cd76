/*
 * Paints one log line as an optional time, a bracketed level and the message text, each in its own
 * colour, laid out left to right with 8-pixel gaps. A selected row gets an 18% tint of the INFO
 * colour, and every row's height is the font height plus 6 pixels.
 */
#include "ui/shell/logviewer/loglinedelegate.h"

#include "ui/shell/logviewer/loglinemodel.h"

#include <QAbstractItemView>
#include <QPainter>

namespace orvala {

namespace {

constexpr int kPadding = 8;
constexpr int kGap = 8;

} // namespace

void LogLineDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The rect is stretched to the viewport's right edge, so the selection tint covers the full
    // width even when the column is narrower.
    QRect rect = option.rect;
    if (const auto *view = qobject_cast<const QAbstractItemView *>(option.widget))
        rect.setRight(qMax(rect.right(), view->viewport()->width() - 1));

    painter->save();
    if (option.state & QStyle::State_Selected) {
        QColor fill = logview::levelColour(QStringLiteral("INFO"));
        fill.setAlphaF(0.18f);
        painter->fillRect(rect, fill);
    }
    painter->setFont(option.font);
    const QFontMetrics metrics(option.font);
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
    int x = rect.left() + kPadding;
    const auto draw = [&](const QString &text, const QColor &colour) {
        painter->setPen(colour);
        const QRect area(x, rect.top(), rect.right() - x, rect.height());
        painter->drawText(area, flags, text);
        // x moves past each drawn part; for example, a time 64 pixels wide starting at 8 puts the
        // level at 8 + 64 + 8 = 80.
        x += metrics.horizontalAdvance(text) + kGap;
    };

    const QString time = index.data(LogLineModel::TimeRole).toString();
    if (!time.isEmpty())
        draw(time, logview::timeColour());
    const QString level = index.data(LogLineModel::LevelRole).toString();
    draw(u'[' + level + u']', logview::levelColour(level));
    const int room = rect.right() - kPadding - x;
    if (room > 0) {
        painter->setPen(logview::textColour());
        // Only what can fit is laid out: protocol lines run to kilobytes, and
        // the font is monospaced, so the count of characters that fit is known.
        QString text = index.data(LogLineModel::TextRole).toString();
        // The count that fits is room divided by the width of 'M', plus 2. For example, 800 pixels
        // at 8 per character keeps 102 characters, and elidedText then makes the exact cut with an
        // ellipsis.
        const int fits = room / qMax(1, metrics.horizontalAdvance(u'M')) + 2;
        if (text.size() > fits)
            text.truncate(fits);
        text = metrics.elidedText(text, Qt::ElideRight, room);
        painter->drawText(QRect(x, rect.top(), room, rect.height()), flags, text);
    }
    painter->restore();
}

QSize LogLineDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // Width 1 leaves the row's width to the view; only the height is set.
    return {1, QFontMetrics(option.font).height() + 6};
}

} // namespace orvala

/*
 * Keeps the full text apart from the text on screen. fit() recomputes the shown text from
 * m_fullText and the width of the contents rect whenever the text, size, visibility, font or style
 * changes. The size hints ask for the full text's width but accept the width of a lone ellipsis.
 */
#include "ui/shell/widgets/elidedlabel.h"

#include "ui/shell/widgets/labels.h"

#include <QEvent>
#include <QFontMetrics>

namespace orvala {

ElidedLabel::ElidedLabel(const QString &text, QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setFullText(text);
}

void ElidedLabel::setFullText(const QString &text)
{
    m_fullText = text;
    updateGeometry();
    fit();
}

QSize ElidedLabel::minimumSizeHint() const
{
    const QMargins m = contentsMargins();
    return QSize(fontMetrics().horizontalAdvance(QStringLiteral("…")) + m.left() + m.right(),
                 QLabel::minimumSizeHint().height());
}

QSize ElidedLabel::sizeHint() const
{
    const QMargins m = contentsMargins();
    return QSize(fontMetrics().horizontalAdvance(m_fullText) + m.left() + m.right() + 1, QLabel::sizeHint().height());
}

void ElidedLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    fit();
}

void ElidedLabel::showEvent(QShowEvent *event)
{
    QLabel::showEvent(event);
    fit();
}

void ElidedLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    // The style sheet sets the font after construction.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        updateGeometry();
        fit();
    }
}

void ElidedLabel::fit()
{
    // A hidden label has no final width yet, so it keeps the whole text until it is shown.
    const QString shown =
        isVisible() ? fontMetrics().elidedText(m_fullText, Qt::ElideRight, contentsRect().width()) : m_fullText;
    if (shown != text())
        QLabel::setText(shown);
    // The tool tip is set only when the text was shortened, and is cleared again once it fits.
    setToolTip(shown == m_fullText ? QString() : plainToolTip(m_fullText));
}

} // namespace orvala

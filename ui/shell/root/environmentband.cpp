#include "ui/shell/root/environmentband.h"

#include <QPainter>

namespace orvala {

namespace {

constexpr int kPadding = 3;
// Amber with dark text in every theme (the light theme's warning token is a
// brown that dark text cannot be read on): the band must read the same on a
// dark and on a light screen.
const QColor kFill(0xf5, 0x9e, 0x0b);
const QColor kInk(0x1c, 0x12, 0x00);

} // namespace

EnvironmentBand::EnvironmentBand(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("environmentBand"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(kText);
    setToolTip(kText);
}

QSize EnvironmentBand::sizeHint() const
{
    QFont bold = font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    return {metrics.horizontalAdvance(kText) + 4 * kPadding, metrics.height() + 2 * kPadding};
}

QSize EnvironmentBand::minimumSizeHint() const
{
    return {0, sizeHint().height()};
}

QString EnvironmentBand::windowTitle(const QString &title, bool homologation)
{
    QString base = title;
    if (base.endsWith(kTitleSuffix))
        base.chop(kTitleSuffix.size());
    return homologation ? base + kTitleSuffix : base;
}

void EnvironmentBand::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    painter.fillRect(rect(), kFill);
    QFont bold = font();
    bold.setBold(true);
    painter.setFont(bold);
    painter.setPen(kInk);
    const QRect inner = rect().adjusted(2 * kPadding, 0, -2 * kPadding, 0);
    painter.drawText(inner, Qt::AlignCenter, QFontMetrics(bold).elidedText(kText, Qt::ElideRight, inner.width()));
}

} // namespace orvala

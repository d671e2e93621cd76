/*
 * Renders named SVG icons as single-colour pixmaps and caches them for the life of the process,
 * keyed by name, ARGB colour, size and device pixel ratio; icon() wraps the same pixmap.
 */
#include "ui/shell/theme/icons.h"

#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

namespace orvala::icons {

QPixmap pixmap(const QString &name, const QColor &colour, int size)
{
    static QHash<QString, QPixmap> cache;
    const qreal dpr = qApp ? qApp->devicePixelRatio() : 1.0;
    const QString key =
        name + u'|' + colour.name(QColor::HexArgb) + u'|' + QString::number(size) + u'|' + QString::number(dpr);
    if (const auto it = cache.constFind(key); it != cache.constEnd())
        return *it;
    QSvgRenderer renderer(u":/icons/" + name + u".svg");
    if (!renderer.isValid())
        return {};
    QPixmap out(QSize(size, size) * dpr);
    out.setDevicePixelRatio(dpr);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    renderer.render(&painter, QRectF(0, 0, size, size));
    // SourceIn keeps the SVG's alpha and replaces its colour, so every icon comes out in the one
    // colour asked for.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(QRectF(0, 0, size, size), colour);
    painter.end();
    cache.insert(key, out);
    return out;
}

QIcon icon(const QString &name, const QColor &colour, int size)
{
    return QIcon(pixmap(name, colour, size));
}

} // namespace orvala::icons

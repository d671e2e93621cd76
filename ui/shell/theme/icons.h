#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace orvala::icons {

// The named line icon (assets/icons/{name}.svg) drawn in `colour` at
// `size`×`size` logical pixels; an empty pixmap for an unknown name.
QPixmap pixmap(const QString &name, const QColor &colour, int size = 18);
QIcon icon(const QString &name, const QColor &colour, int size = 18);

} // namespace orvala::icons

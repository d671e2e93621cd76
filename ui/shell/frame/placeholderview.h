#pragma once

#include <QWidget>

namespace orvala {

// Shown for a menu item without a screen: the item's icon in a rounded box,
// "Em desenvolvimento" and the item's label.
class PlaceholderView : public QWidget
{
    Q_OBJECT
public:
    PlaceholderView(const QString &label, const QString &icon, QWidget *parent = nullptr);
};

} // namespace orvala

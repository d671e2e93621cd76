#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

namespace orvala {

// One entry of a module's sidebar menu.
struct MenuItem
{
    QString id;
    QString label;
    QString icon;
    bool dividerBefore = false;
};

// What a module gives the frame: its id, name, accent colour name, icon,
// menu, and the view for each menu item. `render` answers nullptr for an
// item without a view of its own, which then shows the placeholder.
struct ModuleDescriptor
{
    QString id;
    QString name;
    QString accent;
    QString icon;
    QList<MenuItem> items;
    std::function<QWidget *(const QString &itemId, QWidget *parent)> render;

    const MenuItem *item(const QString &itemId) const
    {
        for (const MenuItem &m : items) {
            if (m.id == itemId)
                return &m;
        }
        return nullptr;
    }
};

} // namespace orvala

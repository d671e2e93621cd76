#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

namespace orvala {

// Builds the view of a menu item under `parent` (which may be null). A
// module's factory makes these from its ModuleContext.
using ViewFactory = std::function<QWidget *(QWidget *parent)>;

// One entry of a module's sidebar menu. An item without a `view` shows the
// "Em desenvolvimento" placeholder.
struct MenuItem
{
    QString id;
    QString label;
    QString icon;
    bool dividerBefore = false;
    ViewFactory view;
};

// What a module gives the frame: its id, name, accent colour name, icon and
// menu, each item with the factory of its view.
struct ModuleDescriptor
{
    QString id;
    QString name;
    QString accent;
    QString icon;
    QList<MenuItem> items;

    const MenuItem *item(const QString &itemId) const
    {
        for (const MenuItem &m : items) {
            if (m.id == itemId)
                return &m;
        }
        return nullptr;
    }

    // The item's own view, or nullptr for an unknown item or one without a
    // view (the frame then shows the placeholder).
    QWidget *createView(const QString &itemId, QWidget *parent = nullptr) const
    {
        const MenuItem *m = item(itemId);
        return m && m->view ? m->view(parent) : nullptr;
    }
};

} // namespace orvala

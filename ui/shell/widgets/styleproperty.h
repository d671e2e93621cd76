#pragma once

// Properties the style sheet selects on ([tone="danger"], [invalid="true"]).

#include <QStyle>
#include <QVariant>
#include <QWidget>

namespace orvala {

// Has the style look at `widget` again after a property it selects on
// changed. A widget not yet polished is left alone: its first polish (when
// it is first shown) reads the property anyway, and polishing it early
// would cost a style-sheet match of its own for every widget a view builds.
inline void repolishStyle(QWidget *widget)
{
    if (!widget->testAttribute(Qt::WA_WState_Polished))
        return;
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}

// Sets the property, and has the style look again when the value changed.
inline void setStyleProperty(QWidget *widget, const char *name, const QVariant &value)
{
    if (widget->property(name) == value)
        return;
    widget->setProperty(name, value);
    repolishStyle(widget);
}

} // namespace orvala

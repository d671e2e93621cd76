#pragma once

// The actions every screen offers the keyboard and the command palette the
// same way: refresh (F5), search (Ctrl+F), new (Ctrl+N), export (Ctrl+E) and
// print (Ctrl+P). A block marks the widget that carries an action (its
// refresh button, its search field); a view marks only what no block gives
// it (a "new" button of its own). The frame asks a view for its actions and
// runs them, so every screen answers the same keys.

#include <QKeySequence>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace orvala {

enum class ViewActionKind { Refresh, Search, New, Export, Print };

struct ViewAction
{
    ViewActionKind kind = ViewActionKind::Refresh;
    QString label;         // the button's text, else its tool tip, else the kind's name
    QKeySequence shortcut; // the key that runs it
    QPointer<QWidget> widget;
};

namespace viewactions {

// Every kind, in the order the palette lists them.
QList<ViewActionKind> kinds();
QKeySequence shortcut(ViewActionKind kind);
QString defaultLabel(ViewActionKind kind);

// Marks `widget` (a button, or a search field) as the carrier of `kind`.
void mark(QWidget *widget, ViewActionKind kind);

// The actions `view` offers now: for each kind, its visible and enabled
// carrier; of several, the one nearest the keyboard focus, else the first.
QList<ViewAction> available(QWidget *view);
// The carrier of `kind` in `view` now, or null.
QWidget *find(QWidget *view, ViewActionKind kind);
// Runs `kind` in `view` (clicks its button, or focuses its search field and
// selects the text); false when the view has no such action now.
bool trigger(QWidget *view, ViewActionKind kind);

} // namespace viewactions

} // namespace orvala

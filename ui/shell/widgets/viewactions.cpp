/*
 * Finds, lists and runs the per-view actions through a dynamic property that mark() sets on
 * carrier widgets. find() searches all descendants of a view for visible, enabled widgets with the
 * matching value and prefers the one whose ancestor chain shares most with the focused widget.
 * available() and trigger() both go through find(), so the carrier is chosen afresh at each call.
 */
#include "ui/shell/widgets/viewactions.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>

namespace orvala::viewactions {

namespace {

constexpr const char *kProperty = "viewAction";

// How many ancestors `widget` shares with `focus` (the deeper, the nearer).
int sharedDepth(const QWidget *widget, const QWidget *focus)
{
    // With no focus every carrier scores 0, so find keeps the first one it meets.
    if (!focus)
        return 0;
    // Both chains run from the top-level window down, so the loop counts their common prefix.
    // Example: focus at [W, V, P, E] and a button at [W, V, P, B] share 3; a button at [W, V, Q,
    // C] shares 2.
    QList<const QWidget *> chain;
    for (const QWidget *w = focus; w; w = w->parentWidget())
        chain.prepend(w);
    QList<const QWidget *> own;
    for (const QWidget *w = widget; w; w = w->parentWidget())
        own.prepend(w);
    int depth = 0;
    while (depth < chain.size() && depth < own.size() && chain.at(depth) == own.at(depth))
        ++depth;
    return depth;
}

QString labelOf(QWidget *widget, ViewActionKind kind)
{
    // Mnemonic ampersands are removed and the text trimmed; a button with no text falls back to
    // its tool tip, untrimmed, and any other widget to the kind's default name.
    if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
        QString text = button->text();
        text.remove(u'&');
        text = text.trimmed();
        if (!text.isEmpty())
            return text;
        if (!button->toolTip().isEmpty())
            return button->toolTip();
    }
    return defaultLabel(kind);
}

} // namespace

QList<ViewActionKind> kinds()
{
    // This order, not the enum's, is the order in which available returns actions.
    return {ViewActionKind::New, ViewActionKind::Search, ViewActionKind::Refresh, ViewActionKind::Export,
            ViewActionKind::Print};
}

QKeySequence shortcut(ViewActionKind kind)
{
    switch (kind) {
    case ViewActionKind::Refresh:
        return QKeySequence(Qt::Key_F5);
    case ViewActionKind::Search:
        return QKeySequence(Qt::CTRL | Qt::Key_F);
    case ViewActionKind::New:
        return QKeySequence(Qt::CTRL | Qt::Key_N);
    case ViewActionKind::Export:
        return QKeySequence(Qt::CTRL | Qt::Key_E);
    case ViewActionKind::Print:
        return QKeySequence(Qt::CTRL | Qt::Key_P);
    }
    // Reached only for values outside the enum.
    return {};
}

QString defaultLabel(ViewActionKind kind)
{
    switch (kind) {
    case ViewActionKind::Refresh:
        return QStringLiteral("Atualizar");
    case ViewActionKind::Search:
        return QStringLiteral("Pesquisar");
    case ViewActionKind::New:
        return QStringLiteral("Novo");
    case ViewActionKind::Export:
        return QStringLiteral("Exportar");
    case ViewActionKind::Print:
        return QStringLiteral("Imprimir");
    }
    return {};
}

void mark(QWidget *widget, ViewActionKind kind)
{
    if (widget)
        widget->setProperty(kProperty, static_cast<int>(kind) + 1);
}

QWidget *find(QWidget *view, ViewActionKind kind)
{
    if (!view)
        return nullptr;
    const QWidget *focus = QApplication::focusWidget();
    QWidget *best = nullptr;
    // Starting at -1 means the first match is always taken; a later one replaces it only with a
    // strictly greater depth, so ties keep the earlier in findChildren's order.
    int bestDepth = -1;
    for (QWidget *w : view->findChildren<QWidget *>()) {
        // A kind whose carriers are all hidden or disabled is treated as absent.
        if (w->property(kProperty).toInt() != static_cast<int>(kind) + 1 || !w->isVisible() || !w->isEnabled())
            continue;
        const int depth = sharedDepth(w, focus);
        if (depth > bestDepth) {
            best = w;
            bestDepth = depth;
        }
    }
    return best;
}

QList<ViewAction> available(QWidget *view)
{
    QList<ViewAction> actions;
    for (ViewActionKind kind : kinds()) {
        if (QWidget *w = find(view, kind))
            actions.append(ViewAction{kind, labelOf(w, kind), shortcut(kind), w});
    }
    return actions;
}

bool trigger(QWidget *view, ViewActionKind kind)
{
    QWidget *w = find(view, kind);
    if (!w)
        return false;
    if (auto *button = qobject_cast<QAbstractButton *>(w)) {
        button->click();
        return true;
    }
    // Any other carrier only gets the focus, and a line edit also has its text selected; either
    // way a found carrier counts as run.
    w->setFocus(Qt::ShortcutFocusReason);
    if (auto *edit = qobject_cast<QLineEdit *>(w))
        edit->selectAll();
    return true;
}

} // namespace orvala::viewactions

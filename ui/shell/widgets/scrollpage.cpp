/*
 * Wraps a view's content in one scrolling page. The view gets a margin-free layout holding a
 * frameless scroll area, and the page inside it gets a padded, spaced layout for the caller to
 * fill, headed by the title when one is given.
 */
#include "ui/shell/widgets/scrollpage.h"

#include "ui/shell/widgets/labels.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace orvala {

ScrollPage makeScrollPage(QWidget *view, const QString &scrollName, const QString &title)
{
    auto *outer = new QVBoxLayout(view);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(view);
    scroll->setObjectName(scrollName);
    // The scroll area resizes the page to its own size instead of leaving it at the page's size
    // hint.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    ScrollPage result;
    result.page = new QWidget(scroll);
    scroll->setWidget(result.page);
    result.layout = new QVBoxLayout(result.page);
    result.layout->setContentsMargins(16, 16, 16, 16);
    result.layout->setSpacing(12);
    // An empty title adds no heading, so the caller's first widget sits at the top.
    if (!title.isEmpty()) {
        QLabel *heading = plainLabel(title, "viewTitle", result.page);
        heading->setProperty("textSize", QStringLiteral("title"));
        result.layout->addWidget(heading);
    }
    return result;
}

} // namespace orvala

#pragma once

// A view whose content scrolls as one page: a frameless vertical scroll area
// filling the view, and the page inside it with the usual margins, spacing
// and, when given, the view's title on top.

#include <QString>

class QVBoxLayout;
class QWidget;

namespace orvala {

struct ScrollPage
{
    QWidget *page = nullptr;
    QVBoxLayout *layout = nullptr; // add the page's content here
};

ScrollPage makeScrollPage(QWidget *view, const QString &scrollName, const QString &title = {});

} // namespace orvala

/*
 * A prev/next pager around a "page / pages" label. Every change of state goes through setCount or
 * setPage, and both clamp the value and then call update, which refreshes the label, enables or
 * disables the two buttons and shows or hides the whole pager. Only setPage emits pageChanged, and
 * only when the page really moves. setCount goes back to page 0 without emitting.
 */
#include "ui/shell/widgets/compactpager.h"

#include "ui/shell/widgets/labels.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace orvala {

// perPage is raised to at least 1, so the division in pages() cannot divide by zero.
CompactPager::CompactPager(int perPage, QWidget *parent) : QWidget(parent), m_perPage(std::max(1, perPage))
{
    setObjectName(QStringLiteral("compactPager"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    m_prev = new QPushButton(QStringLiteral("‹"), this);
    m_prev->setObjectName(QStringLiteral("pagerPrevious"));
    m_label = plainLabel({}, "pagerText", this, "secondary");
    m_next = new QPushButton(QStringLiteral("›"), this);
    m_next->setObjectName(QStringLiteral("pagerNext"));
    for (QPushButton *b : {m_prev, m_next})
        b->setFixedWidth(28);
    layout->addWidget(m_prev);
    layout->addWidget(m_label);
    layout->addWidget(m_next);
    // The buttons only ask for the neighbouring page. setPage clamps it, so a click that would
    // pass either end changes nothing.
    connect(m_prev, &QPushButton::clicked, this, [this] { setPage(m_page - 1); });
    connect(m_next, &QPushButton::clicked, this, [this] { setPage(m_page + 1); });
    update();
}

int CompactPager::pages() const
{
    // This is a ceiling division: count 25 with perPage 10 gives (25+9)/10 = 3. A count of 0 gives
    // 0, which is raised to 1 so the label reads "1 / 1".
    return std::max(1, (m_count + m_perPage - 1) / m_perPage);
}

void CompactPager::setCount(int count)
{
    m_count = std::max(0, count);
    // The page is reset without emitting pageChanged, so a listener that wants the reset must read
    // page() itself.
    m_page = 0;
    update();
}

void CompactPager::setPage(int page)
{
    // For example, with 3 pages a request for 5 becomes 2 and a request for -1 becomes 0. When the
    // clamped page equals the current one, nothing is redrawn and nothing is emitted.
    const int next = std::clamp(page, 0, pages() - 1);
    if (next == m_page)
        return;
    m_page = next;
    update();
    Q_EMIT pageChanged(m_page);
}

QString CompactPager::text() const
{
    return m_label->text();
}

void CompactPager::update()
{
    m_label->setText(QStringLiteral("%1 / %2").arg(m_page + 1).arg(pages()));
    m_prev->setEnabled(m_page > 0);
    m_next->setEnabled(m_page < pages() - 1);
    setVisible(pages() > 1);
}

} // namespace orvala

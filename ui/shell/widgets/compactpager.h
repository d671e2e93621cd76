#pragma once

// A compact pager for a card's heading: "‹", "{page} / {pages}", "›", with
// pages = ceiling of count / per page; "‹" is off on the first page and "›"
// on the last; hidden when there is at most one page. Pages count from 0.

#include <QWidget>

class QLabel;
class QPushButton;

namespace orvala {

class CompactPager : public QWidget
{
    Q_OBJECT
public:
    explicit CompactPager(int perPage, QWidget *parent = nullptr);

    // The number of entries paged; back to the first page.
    void setCount(int count);
    void setPage(int page);
    int page() const { return m_page; }
    int pages() const;
    int count() const { return m_count; }
    QString text() const;
    QPushButton *previousButton() const { return m_prev; }
    QPushButton *nextButton() const { return m_next; }

Q_SIGNALS:
    void pageChanged(int page);

private:
    void update();

    int m_perPage;
    int m_count = 0;
    int m_page = 0;
    QLabel *m_label = nullptr;
    QPushButton *m_prev = nullptr;
    QPushButton *m_next = nullptr;
};

} // namespace orvala

/*
 * Loads each tab's content the first time the tab is shown, on pages stacked under a tab bar.
 * m_spec, the tab bar, the page stack and m_state share one index per tab. showTab calls reloadTab
 * for tabs that are not loaded or have failed. reloadTab clears the page, then either fills it at
 * once or shows a loading label until the answer replaces it with the rows, or with the error and
 * a retry button.
 */
#include "ui/shell/widgets/lazytabs.h"

#include "ui/shell/widgets/labels.h"
#include "ui/shell/widgets/serveranswer.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace orvala {

LazyTabs::LazyTabs(QWidget *parent) : DetailPanel(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 8, 12, 8);
    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("detailTabs"));
    m_tabs->setDrawBase(false);
    m_tabs->setExpanding(false);
    layout->addWidget(m_tabs);
    m_pages = new QStackedWidget(this);
    layout->addWidget(m_pages);
    connect(m_tabs, &QTabBar::currentChanged, this, &LazyTabs::showTab);
}

void LazyTabs::setTabs(QList<LazyTab> tabs)
{
    m_spec = std::move(tabs);
    // Adding the first tab emits currentChanged before m_state has an entry for it, so showTab
    // would read past the end of m_state; the blocker holds the signal back, and the showTab(0)
    // below runs in its place.
    const QSignalBlocker block(m_tabs);
    for (const LazyTab &tab : std::as_const(m_spec)) {
        m_tabs->addTab(tab.label);
        auto *page = new QWidget(m_pages);
        page->setObjectName(u"detailPage_" + tab.id);
        auto *pageLayout = new QVBoxLayout(page);
        pageLayout->setContentsMargins(0, 6, 0, 0);
        m_pages->addWidget(page);
        m_state.append(State::NotLoaded);
    }
    if (!m_spec.isEmpty())
        showTab(0);
}

QWidget *LazyTabs::page(int tab) const
{
    return m_pages->widget(tab);
}

QVBoxLayout *LazyTabs::pageLayout(int tab) const
{
    // The cast holds because setTabs gives every page a QVBoxLayout.
    return static_cast<QVBoxLayout *>(page(tab)->layout());
}

namespace {

// Empties a layout, nested layouts included. Widgets go later: the button
// that asked for this ("Tentar novamente") may be one of them.
void clearLayout(QLayout *layout)
{
    // Widgets are hidden at once but deleted later, so a retry button whose click led here
    // outlives its own signal.
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        if (QLayout *inner = item->layout())
            clearLayout(inner);
        delete item;
    }
}

} // namespace

void LazyTabs::clearPage(int tab)
{
    clearLayout(pageLayout(tab));
}

void LazyTabs::showTab(int tab)
{
    if (tab < 0 || tab >= m_spec.size())
        return;
    // The nested call does the loading and leaves the tab Loading, so when this outer call reaches
    // the state check it does not send the request again.
    if (m_tabs->currentIndex() != tab)
        m_tabs->setCurrentIndex(tab); // comes back here through currentChanged
    m_pages->setCurrentIndex(tab);
    if (m_state.at(tab) == State::NotLoaded || m_state.at(tab) == State::Failed)
        reloadTab(tab);
    contentChanged();
}

void LazyTabs::reloadTab(int tab)
{
    if (tab < 0 || tab >= m_spec.size())
        return;
    const LazyTab &spec = m_spec.at(tab);
    clearPage(tab);
    // A tab without a request is filled with an empty array and counts as loaded at once.
    if (!spec.load) {
        if (spec.fill)
            spec.fill(pageLayout(tab), {});
        pageLayout(tab)->addStretch();
        m_state[tab] = State::Loaded;
        contentChanged();
        return;
    }
    m_state[tab] = State::Loading;
    QLabel *loading = plainLabel(QStringLiteral("Carregando..."), page(tab), QStringLiteral("detailLoading"));
    loading->setProperty("tone", QStringLiteral("muted"));
    pageLayout(tab)->addWidget(loading);
    request(tab, spec.load(), [this, tab](const Result<QJsonValue> &result) {
        const LazyTab &s = m_spec.at(tab);
        const ServerAnswer answer = ServerAnswer::from(result, s.errorFallback);
        // Drops the loading label before the answer's content goes in.
        clearPage(tab);
        if (!answer.ok()) {
            // A refusal is a failure to load, never "nothing to show".
            m_state[tab] = State::Failed;
            auto *row = new QHBoxLayout;
            QLabel *error = plainLabel(answer.errorText(), page(tab), QStringLiteral("detailError"));
            error->setProperty("role", QStringLiteral("error"));
            error->setWordWrap(true);
            auto *retry = new QPushButton(QStringLiteral("Tentar novamente"), page(tab));
            retry->setObjectName(QStringLiteral("detailRetry"));
            // Retry reloads by index: it clears this error row and sends the request again.
            connect(retry, &QPushButton::clicked, this, [this, tab] { reloadTab(tab); });
            row->addWidget(error, 1);
            row->addWidget(retry);
            pageLayout(tab)->addLayout(row);
            pageLayout(tab)->addStretch();
            return;
        }
        m_state[tab] = State::Loaded;
        if (s.fill)
            s.fill(pageLayout(tab), answer.list(s.rowsField));
        pageLayout(tab)->addStretch();
    });
    contentChanged();
}

} // namespace orvala

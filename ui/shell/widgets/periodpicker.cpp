/*
 * Shows a list of PeriodChoice values, either as a tool button with a checkable menu or as a row
 * of checkable chips. A pair of date fields sits beside them and is visible only while the chosen
 * kind is Custom. m_index alone holds the selection: choose() and setCurrentIndex() change it, and
 * refresh() mirrors it onto the menu actions, the chips and the custom row. fields(), range() and
 * description() evaluate the current choice against today's date and the ISO texts of the two
 * fields.
 */
#include "ui/shell/widgets/periodpicker.h"

#include "ui/shell/widgets/datefield.h"
#include "ui/shell/widgets/formatters.h"
#include "ui/shell/widgets/labels.h"

#include <QActionGroup>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>

namespace orvala {

PeriodPicker::PeriodPicker(QList<PeriodChoice> choices, Style style, QWidget *parent)
    : QWidget(parent), m_choices(std::move(choices))
{
    setObjectName(QStringLiteral("periodPicker"));
    // An empty list falls back to the dashboard choices, so m_index 0 refers to an existing entry.
    if (m_choices.isEmpty())
        m_choices = PeriodChoice::dashboard();
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);

    if (style == Style::Menu) {
        m_button = new QToolButton(this);
        m_button->setObjectName(QStringLiteral("periodButton"));
        m_button->setPopupMode(QToolButton::InstantPopup);
        m_button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        m_menu = new QMenu(m_button);
        m_menu->setObjectName(QStringLiteral("periodMenu"));
        // The group makes the actions mutually exclusive. Each action captures its index i, which
        // must match the order in which refresh() reads them back from m_menu->actions().
        auto *actions = new QActionGroup(m_menu);
        for (int i = 0; i < m_choices.size(); ++i) {
            QAction *action = m_menu->addAction(m_choices.at(i).label);
            action->setCheckable(true);
            actions->addAction(action);
            connect(action, &QAction::triggered, this, [this, i] { choose(i); });
        }
        m_button->setMenu(m_menu);
        layout->addWidget(m_button);
    } else {
        // No button group: in one, Tab stops at the checked chip only. Tab
        // reaches every chip; refresh() keeps one checked.
        for (int i = 0; i < m_choices.size(); ++i) {
            auto *button = new QPushButton(m_choices.at(i).label, this);
            button->setObjectName(QStringLiteral("period%1").arg(i));
            button->setCheckable(true);
            button->setAutoDefault(false);
            connect(button, &QPushButton::clicked, this, [this, i] { choose(i); });
            m_chips.append(button);
            layout->addWidget(button);
        }
    }

    m_custom = new QWidget(this);
    auto *custom = new QHBoxLayout(m_custom);
    custom->setContentsMargins(0, 0, 0, 0);
    custom->setSpacing(6);
    m_start = new DateField(m_custom);
    m_start->setObjectName(QStringLiteral("periodStart"));
    m_end = new DateField(m_custom);
    m_end->setObjectName(QStringLiteral("periodEnd"));
    custom->addWidget(m_start);
    custom->addWidget(plainLabel(QStringLiteral("até"), m_custom));
    custom->addWidget(m_end);
    layout->addWidget(m_custom);
    // Date edits count as a change only while Custom is chosen; edits made at any other time stay
    // silent.
    connect(m_start, &DateField::isoChanged, this, [this] {
        if (isCustom())
            Q_EMIT changed();
    });
    connect(m_end, &DateField::isoChanged, this, [this] {
        if (isCustom())
            Q_EMIT changed();
    });
    refresh();
}

void PeriodPicker::setCurrentIndex(int index)
{
    // Unlike choose(), this moves the selection without emitting changed().
    if (index < 0 || index >= m_choices.size() || index == m_index)
        return;
    m_index = index;
    refresh();
}

void PeriodPicker::choose(int index)
{
    if (index < 0 || index >= m_choices.size())
        return;
    // A click on the same index still refreshes, which re-checks a chip that the click itself has
    // just unchecked.
    const bool same = index == m_index;
    if (!same && m_customStartsFromLast && m_choices.at(index).kind == PeriodChoice::Kind::Custom) {
        // range() is read before m_index moves, so it gives the previous choice's range. The
        // blockers stop the two setIso calls from emitting, which leaves a single changed() below.
        const auto [start, end] = range();
        const QSignalBlocker blockStart(m_start), blockEnd(m_end);
        m_start->setIso(start);
        m_end->setIso(end);
    }
    m_index = index;
    refresh();
    if (!same)
        Q_EMIT changed();
}

void PeriodPicker::refresh()
{
    if (m_button) {
        m_button->setText(current().label);
        const QList<QAction *> actions = m_menu->actions();
        for (int i = 0; i < actions.size(); ++i)
            actions.at(i)->setChecked(i == m_index);
    }
    for (int i = 0; i < m_chips.size(); ++i)
        m_chips.at(i)->setChecked(i == m_index);
    m_custom->setVisible(isCustom());
}

QAbstractButton *PeriodPicker::button(int index) const
{
    return index >= 0 && index < m_chips.size() ? m_chips.at(index) : nullptr;
}

QJsonObject PeriodPicker::fields() const
{
    return current().fields(fmt::today(), m_start->iso(), m_end->iso());
}

std::pair<QString, QString> PeriodPicker::range() const
{
    return current().range(fmt::today(), m_start->iso(), m_end->iso());
}

int PeriodPicker::yearOrCurrent() const
{
    // Kinds that send no ano, such as Custom or LastDays, fall back to the calendar year of today.
    return current().year(fmt::today()).value_or(fmt::today().year());
}

QString PeriodPicker::description() const
{
    if (!isCustom())
        return current().label;
    return QStringLiteral("%1 (%2 → %3)").arg(current().label, fmt::date(m_start->iso()), fmt::date(m_end->iso()));
}

} // namespace orvala

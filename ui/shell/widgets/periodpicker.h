#pragma once

// The period choice of dashboards and reports: a button showing the chosen
// label that opens the list of choices (or one button per choice), and for
// "Personalizado" two date fields joined by "até". changed() fires on every
// choice and on every change of a custom date, so the owner reloads at once.

#include "ui/shell/widgets/periodchoice.h"

#include <QList>
#include <QWidget>

class QAbstractButton;
class QPushButton;
class QLabel;
class QMenu;
class QToolButton;

namespace orvala {

class DateField;

class PeriodPicker : public QWidget
{
    Q_OBJECT
public:
    enum class Style { Menu, Buttons };

    explicit PeriodPicker(QList<PeriodChoice> choices = PeriodChoice::dashboard(), Style style = Style::Menu,
                          QWidget *parent = nullptr);

    const QList<PeriodChoice> &choices() const { return m_choices; }
    int currentIndex() const { return m_index; }
    void setCurrentIndex(int index);
    const PeriodChoice &current() const { return m_choices.at(m_index); }

    // The request fields of the chosen period, on today's local date.
    QJsonObject fields() const;
    // First and last day (yyyy-mm-dd).
    std::pair<QString, QString> range() const;
    // The year the period names, else the current year.
    int yearOrCurrent() const;
    bool isCustom() const { return current().kind == PeriodChoice::Kind::Custom; }
    // "Mês Atual"; for "Personalizado" followed by " ({start} → {end})".
    QString description() const;

    // When "Personalizado" is chosen, its fields start from the range of
    // the choice before it (so the figures on screen stay put until a date
    // is edited) instead of staying as last typed.
    void setCustomStartsFromLast(bool starts) { m_customStartsFromLast = starts; }

    // The button of a choice (Buttons style; null otherwise).
    QAbstractButton *button(int index) const;
    DateField *startField() const { return m_start; }
    DateField *endField() const { return m_end; }
    QMenu *menu() const { return m_menu; }

    // As a click on a choice: changed() fires when it is a different one.
    void choose(int index);

Q_SIGNALS:
    void changed();

private:
    void refresh();

    QList<PeriodChoice> m_choices;
    int m_index = 0;
    QToolButton *m_button = nullptr;
    QMenu *m_menu = nullptr;
    QList<QPushButton *> m_chips; // the chips of the chips style
    QWidget *m_custom = nullptr;
    DateField *m_start = nullptr;
    DateField *m_end = nullptr;
    bool m_customStartsFromLast = false;
};

} // namespace orvala

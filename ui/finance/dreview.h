#pragma once

// "DRE": the income statement of a period (this or last month, this year,
// either half, or two dates): four tiles, the revenue-to-expense split, the
// statement table (realised against forecast per category, with the
// differences) and the balance of each account. Every figure is the
// server's; the rows come from income::statementRows.

#include "ui/finance/incomestatement.h"
#include "ui/services/commandcatalogue.h"

#include <QJsonObject>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QPushButton;

namespace orvala {
class DateField;
class LoadSlot;
class PagedList;
class StatCard;
} // namespace orvala

namespace orvala::finance {

class AccountChips;

class DreView : public QWidget
{
    Q_OBJECT
public:
    explicit DreView(CommandCatalogue &catalogue, QWidget *parent = nullptr);

    void choosePeriod(income::Period period);
    void reload();

    income::Period period() const { return m_period; }
    QString startIso() const;
    QString endIso() const;
    const QJsonObject &data() const { return m_data; }
    QString errorText() const;
    bool isLoading() const;

    QPushButton *periodButton(income::Period period) const;
    DateField *startField() const { return m_start; }
    DateField *endField() const { return m_end; }
    QPushButton *refreshButton() const { return m_refresh; }
    StatCard *tile(int i) const { return m_tiles[i]; }
    QWidget *splitBar() const { return m_split; }
    QString splitText() const;
    PagedList *table() const { return m_table; }
    AccountChips *chips() const { return m_chips; }

private:
    void load();
    void refresh();

    CommandCatalogue &m_catalogue;
    income::Period m_period = income::Period::ThisMonth;
    QJsonObject m_data;
    QString m_dataStart, m_dataEnd; // the dates the data shown was asked for
    QList<QPushButton *> m_periods;
    DateField *m_start = nullptr;
    DateField *m_end = nullptr;
    QWidget *m_custom = nullptr;
    QPushButton *m_refresh = nullptr;
    QLabel *m_error = nullptr;
    StatCard *m_tiles[4] = {};
    QWidget *m_split = nullptr;
    QLabel *m_splitPeriod = nullptr;
    QHBoxLayout *m_shares = nullptr;
    QLabel *m_revenueShare = nullptr;
    QLabel *m_expenseShare = nullptr;
    QLabel *m_revenueLegend = nullptr;
    QLabel *m_expenseLegend = nullptr;
    PagedList *m_table = nullptr;
    AccountChips *m_chips = nullptr;
    LoadSlot *m_slot = nullptr;
};

} // namespace orvala::finance

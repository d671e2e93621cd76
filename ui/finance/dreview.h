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

class QAbstractButton;
class QHBoxLayout;
class QLabel;
class QPushButton;

namespace orvala {
class DateField;
class LoadSlot;
class PagedList;
class PeriodPicker;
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

    income::Period period() const;
    QString startIso() const;
    QString endIso() const;
    const QJsonObject &data() const { return m_data; }
    QString errorText() const;
    bool isLoading() const;

    QAbstractButton *periodButton(income::Period period) const;
    DateField *startField() const;
    DateField *endField() const;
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
    QJsonObject m_data;
    QString m_dataStart, m_dataEnd; // the dates the data shown was asked for
    PeriodPicker *m_picker = nullptr;
    std::pair<QString, QString> m_requested;
    QPushButton *m_refresh = nullptr;
    QList<StatCard *> m_tiles;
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

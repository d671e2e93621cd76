#pragma once

// "Fluxo de Caixa": the company's cash day by day over 30, 60 or 90 days
// from today or two chosen dates, for all accounts or one: four cards, the
// balance of each account, the weekly inflow and outflow charts and the
// daily table. The server builds the series; the weeks are cut here.

#include "ui/services/commandcatalogue.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QWidget>

class QAbstractButton;
class QComboBox;
class QLabel;
class QPushButton;

namespace orvala {
class DateField;
class LoadSlot;
class PagedList;
class PeriodPicker;
class StatCard;
namespace charts {
class LineChart;
}
namespace theme {
class ThemeManager;
}
} // namespace orvala

namespace orvala::finance {

class AccountChips;

class CashFlowView : public QWidget
{
    Q_OBJECT
public:
    enum Preset { Days30, Days60, Days90, Custom };

    CashFlowView(CommandCatalogue &catalogue, theme::ThemeManager &themes, QWidget *parent = nullptr);

    void choosePreset(Preset preset);
    void reload();

    Preset preset() const;
    QString startIso() const;
    QString endIso() const;
    const QJsonObject &data() const { return m_data; }
    QString errorText() const;
    bool isLoading() const;

    QAbstractButton *presetButton(Preset preset) const;
    DateField *startField() const;
    DateField *endField() const;
    QComboBox *accountBox() const { return m_account; }
    QPushButton *refreshButton() const { return m_refresh; }
    StatCard *card(int i) const { return m_cards[i]; }
    AccountChips *chips() const { return m_chips; }
    QWidget *weeklyCard() const { return m_weekly; }
    charts::LineChart *inflowChart() const { return m_in; }
    charts::LineChart *outflowChart() const { return m_out; }
    PagedList *table() const { return m_table; }
    QString periodText() const;

private:
    void load();
    void refresh();

    CommandCatalogue &m_catalogue;
    QJsonObject m_data;
    QString m_dataStart, m_dataEnd;
    PeriodPicker *m_picker = nullptr;
    std::pair<QString, QString> m_requested;
    QComboBox *m_account = nullptr;
    QPushButton *m_refresh = nullptr;
    QList<StatCard *> m_cards;
    AccountChips *m_chips = nullptr;
    QWidget *m_weekly = nullptr;
    charts::LineChart *m_in = nullptr;
    charts::LineChart *m_out = nullptr;
    PagedList *m_table = nullptr;
    LoadSlot *m_slot = nullptr;
    LoadSlot *m_accountsSlot = nullptr;
};

} // namespace orvala::finance

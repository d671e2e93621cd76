#pragma once

// "Fluxo de Caixa": the company's cash day by day over 30, 60 or 90 days
// from today or two chosen dates, for all accounts or one: four cards, the
// balance of each account, the weekly inflow and outflow charts and the
// daily table. The server builds the series; the weeks are cut here.

#include "ui/services/commandcatalogue.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;

namespace orvala {
class DateField;
class LoadSlot;
class PagedList;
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

    Preset preset() const { return m_preset; }
    QString startIso() const;
    QString endIso() const;
    const QJsonObject &data() const { return m_data; }
    QString errorText() const;
    bool isLoading() const;

    QPushButton *presetButton(Preset preset) const { return m_presets.at(preset); }
    DateField *startField() const { return m_start; }
    DateField *endField() const { return m_end; }
    QComboBox *accountBox() const { return m_account; }
    QPushButton *refreshButton() const { return m_refresh; }
    StatCard *card(int i) const { return m_cards[i]; }
    AccountChips *chips() const { return m_chips; }
    QWidget *weeklyCard() const { return m_weekly; }
    charts::LineChart *inflowChart() const { return m_in; }
    charts::LineChart *outflowChart() const { return m_out; }
    PagedList *table() const { return m_table; }
    QString periodText() const;

    static constexpr int kPresetDays[3] = {30, 60, 90};

private:
    void load();
    void refresh();

    CommandCatalogue &m_catalogue;
    Preset m_preset = Days60;
    QJsonObject m_data;
    QString m_dataStart, m_dataEnd;
    QList<QPushButton *> m_presets;
    DateField *m_start = nullptr;
    DateField *m_end = nullptr;
    QWidget *m_custom = nullptr;
    QComboBox *m_account = nullptr;
    QPushButton *m_refresh = nullptr;
    QLabel *m_error = nullptr;
    StatCard *m_cards[4] = {};
    AccountChips *m_chips = nullptr;
    QWidget *m_weekly = nullptr;
    charts::LineChart *m_in = nullptr;
    charts::LineChart *m_out = nullptr;
    QLabel *m_period = nullptr;
    PagedList *m_table = nullptr;
    LoadSlot *m_slot = nullptr;
    LoadSlot *m_accountsSlot = nullptr;
};

} // namespace orvala::finance

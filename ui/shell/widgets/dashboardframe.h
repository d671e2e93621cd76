#pragma once

// The frame of a dashboard: a header with the title, the period picker (when
// the dashboard has periods) and "Atualizar", which shows how many commands
// are still in flight; one connection message for the whole batch; and a
// grid of figure cards and panels that reflows from four columns to two to
// one. A dashboard declares its cards and panels and, for each command, the
// slot it fills and how; the frame sends them all at once when first shown,
// on "Atualizar" and on every change of the period.

#include "ui/shell/widgets/batchloader.h"
#include "ui/shell/widgets/periodpicker.h"
#include "ui/shell/widgets/tone.h"

#include <QWidget>

class QFrame;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace orvala {

class DashboardGridLayout;
class DashboardPanel;
class StatCard;

class DashboardFrame : public QWidget
{
    Q_OBJECT
public:
    // No periods: the dashboard has no period picker.
    DashboardFrame(const QString &title, QList<PeriodChoice> periods = {},
                   PeriodPicker::Style style = PeriodPicker::Style::Menu, QWidget *parent = nullptr);

    PeriodPicker *period() const { return m_period; }
    BatchLoader *batch() const { return m_batch; }
    QPushButton *refreshButton() const { return m_refresh; }
    DashboardGridLayout *grid() const { return m_grid; }

    // A load of the frame's own (figure cards fed by one command); its
    // refusals show above the grid.
    LoadSlot *addSlot(const QString &fallback = QStringLiteral("Erro ao carregar"));
    StatCard *addCard(const QString &label, const QString &caption = {}, Tone tone = Tone::Neutral, int span = 1);
    DashboardPanel *addPanel(const QString &title, int span = 2);
    void addWidget(QWidget *widget, int span = 4);

    // A command of the batch.
    void load(LoadSlot *slot, LoadSlot::Request request, LoadSlot::Apply apply);

    // Sends every command (also done when first shown and on period change).
    void reload();
    bool isLoading() const { return m_batch->isLoading(); }
    QString connectionError() const { return m_batch->connectionError(); }

    // "Atualizar" / "Carregando... ({n} de {total})".
    static QString refreshText(int inFlight, int total);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void updateHeader();

    PeriodPicker *m_period = nullptr;
    BatchLoader *m_batch = nullptr;
    QPushButton *m_refresh = nullptr;
    QFrame *m_connectionBox = nullptr;
    QLabel *m_connectionText = nullptr;
    QVBoxLayout *m_slotErrors = nullptr;
    QWidget *m_gridHost = nullptr;
    DashboardGridLayout *m_grid = nullptr;
    bool m_shownOnce = false;
};

} // namespace orvala

#pragma once

// A reports screen: the operator picks a report from a grid of cards, picks
// the period (for reports that have one), generates it and prints it. The
// result shows as figure cards, optional status chips and a note, a table
// and a footer line, and prints black on white through the report area.
//
// A view declares its reports (`ReportChoice`) and implements run(): it
// sends the commands through slot() and hands what arrived to
// showResult(). A run that fails, is cancelled by another choice or is
// cleared calls abandon(), where the view drops what it gathered.

#include "ui/shell/widgets/jsontablemodel.h"
#include "ui/shell/widgets/tone.h"

#include <QJsonArray>
#include <QList>
#include <QString>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QTableView;

namespace orvala {
class LoadErrorBox;
class LoadSlot;
class PeriodPicker;
class ReportArea;
class ServerAnswer;
class StatCard;
namespace print {
class Report;
}

struct ReportChoice
{
    int id = 0;
    QString objectName;
    QString title;
    QString description;
    Tone tone = Tone::Info;
    bool hasPeriod = true;
};

struct ReportFigure
{
    QString label;
    QString value;
    Tone tone = Tone::Neutral;
};

struct ReportResult
{
    int id = 0; // the choice the result belongs to (its title heads it)
    QList<ReportFigure> figures;
    QString chips; // a line of counts under the figures
    QString note;  // a warning under them ("Exibindo 700 de 1.234")
    QList<JsonColumn> columns;
    QJsonArray rows;
    QString footer; // the line under the table
    // The printed table's footer row: text by column index.
    QList<std::pair<int, QString>> printedFooter;
};

class ReportScreen : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kNone = -1;

    int selectedId() const { return m_selected; }
    // Choosing another report cancels a run and hides the result.
    void select(int id);
    void generate();
    void clear();
    bool resultShown() const;
    bool isGenerating() const;
    PeriodPicker *period() const { return m_period; }
    JsonTableModel *model() const { return m_model; }
    ReportArea *printArea() const { return m_area; }
    QString errorText() const;
    // The figure cards shown: label and value.
    QList<std::pair<QString, QString>> boxes() const;
    QString noteText() const;
    QString footerText() const;
    // The printed form of the result shown.
    print::Report printedReport() const;

protected:
    ReportScreen(const QString &objectName, QList<ReportChoice> choices, QWidget *parent = nullptr);

    // Starts the commands of report `id` through slot(); periodText() and
    // period() describe the period it runs for.
    virtual void run(int id) = 0;
    virtual void abandon() {}

    LoadSlot *slot() const { return m_slot; }
    QString periodText() const { return m_runPeriod; }
    void showResult(const ReportResult &result);
    // Whether `answer` carries the list `field`; else the run fails with
    // "Erro" (an answer without its list is never an empty report).
    bool requireList(const ServerAnswer &answer, const QString &field);

private:
    const ReportChoice *choice(int id) const;
    void setFigures(const QList<ReportFigure> &figures);
    void sizeColumns();
    void updateState();

    QList<ReportChoice> m_choices;
    int m_selected = kNone;
    QList<QPushButton *> m_cards;
    QWidget *m_actions = nullptr;
    QWidget *m_periodPanel = nullptr;
    PeriodPicker *m_period = nullptr;
    QPushButton *m_print = nullptr;
    QPushButton *m_clear = nullptr;
    QPushButton *m_generate = nullptr;
    LoadSlot *m_slot = nullptr;
    LoadErrorBox *m_errorBox = nullptr;
    QWidget *m_result = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_periodLine = nullptr;
    QHBoxLayout *m_boxRow = nullptr;
    QList<StatCard *> m_boxes;
    QLabel *m_chips = nullptr;
    QLabel *m_note = nullptr;
    QTableView *m_table = nullptr;
    JsonTableModel *m_model = nullptr;
    QLabel *m_footer = nullptr;
    ReportArea *m_area = nullptr;
    bool m_shown = false;
    QString m_runPeriod;
    bool m_hasPeriod = false;
    QList<ReportFigure> m_figures;
    QList<std::pair<int, QString>> m_printedFooter;
};

} // namespace orvala

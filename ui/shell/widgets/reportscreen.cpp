/*
 * Builds a reports screen: a grid of report cards, an action row (period picker, print, clear,
 * generate), an error box and a result area (title, period line, figure cards, chips, note, table,
 * footer and a hidden print area). Three pieces of state drive what shows: the selected id,
 * whether a result was shown, and whether the load slot is loading. updateState() turns these into
 * visibility after each change. The order of calls is select(), then generate() (which calls the
 * subclass's run()), then showResult() from the subclass once the answers arrive. Printing builds
 * a print::Report from what the result widgets show at that moment.
 */
#include "ui/shell/widgets/reportscreen.h"

#include "ui/shell/widgets/labels.h"
#include "ui/shell/widgets/listdelegate.h"
#include "ui/shell/widgets/loaderrorbox.h"
#include "ui/shell/widgets/loadslot.h"
#include "ui/shell/widgets/periodpicker.h"
#include "ui/shell/widgets/reportarea.h"
#include "ui/shell/widgets/reportcard.h"
#include "ui/shell/widgets/reportprinter.h"
#include "ui/shell/widgets/scrollpage.h"
#include "ui/shell/widgets/serveranswer.h"
#include "ui/shell/widgets/statcard.h"
#include "ui/shell/widgets/viewactions.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace orvala {

namespace {

// A badge column is sized by its widest label among this many rows.
constexpr int kBadgeRowsMeasured = 1000;
// A pill is wider than its text.
constexpr int kBadgePadding = 36;

} // namespace

ReportScreen::ReportScreen(const QString &objectName, QList<ReportChoice> choices, QWidget *parent)
    : QWidget(parent), m_choices(std::move(choices))
{
    setObjectName(objectName);
    const ScrollPage page = makeScrollPage(this, QStringLiteral("reportsScroll"), QStringLiteral("Relatórios"));
    QWidget *body = page.page;
    QVBoxLayout *layout = page.layout;

    layout->addWidget(plainLabel(QStringLiteral("Selecione o Relatório"), body, QStringLiteral("reportsChoose")));
    auto *cards = new QGridLayout;
    for (const ReportChoice &c : std::as_const(m_choices)) {
        QPushButton *card = reportCard(c.objectName, c.title, c.description, c.tone, body);
        const int id = c.id;
        // The lambda captures the choice's id, not the card's position, so select() receives the
        // id the subclass declared.
        connect(card, &QPushButton::clicked, this, [this, id] { select(id); });
        // The count before append is the new card's index, so cards fill two per row: index 0 goes
        // to (0,0), 1 to (0,1), 2 to (1,0).
        cards->addWidget(card, static_cast<int>(m_cards.size()) / 2, static_cast<int>(m_cards.size()) % 2);
        m_cards.append(card);
    }
    layout->addLayout(cards);

    m_actions = new QWidget(body);
    m_actions->setObjectName(QStringLiteral("reportActions"));
    auto *actions = new QHBoxLayout(m_actions);
    actions->setContentsMargins(0, 0, 0, 0);
    m_periodPanel = new QWidget(m_actions);
    m_periodPanel->setObjectName(QStringLiteral("reportPeriodPanel"));
    auto *periodRow = new QHBoxLayout(m_periodPanel);
    periodRow->setContentsMargins(0, 0, 0, 0);
    periodRow->addWidget(plainLabel(QStringLiteral("Período"), m_periodPanel, QStringLiteral("reportPeriodLabel")));
    m_period = new PeriodPicker(PeriodChoice::dashboard(), PeriodPicker::Style::Buttons, m_periodPanel);
    m_period->setObjectName(QStringLiteral("reportPeriod"));
    periodRow->addWidget(m_period);
    actions->addWidget(m_periodPanel);
    actions->addStretch();
    m_print = new QPushButton(QStringLiteral("Imprimir"), m_actions);
    m_print->setObjectName(QStringLiteral("reportPrint"));
    viewactions::mark(m_print, ViewActionKind::Print);
    m_clear = new QPushButton(QStringLiteral("Limpar"), m_actions);
    m_clear->setObjectName(QStringLiteral("reportClear"));
    m_generate = new QPushButton(QStringLiteral("Gerar Relatório"), m_actions);
    m_generate->setObjectName(QStringLiteral("reportGenerate"));
    m_generate->setProperty("variant", QStringLiteral("primary"));
    m_generate->setDefault(true);
    actions->addWidget(m_print);
    actions->addWidget(m_clear);
    actions->addWidget(m_generate);
    layout->addWidget(m_actions);

    m_slot = new LoadSlot(this, QStringLiteral("Erro ao gerar relatório"));
    m_errorBox = new LoadErrorBox(m_slot, body, QStringLiteral("reportError"));
    m_errorBox->retryButton()->hide(); // a report is generated again by the operator
    layout->addWidget(m_errorBox);

    m_result = new QWidget(body);
    m_result->setObjectName(QStringLiteral("reportResult"));
    auto *result = new QVBoxLayout(m_result);
    result->setContentsMargins(0, 0, 0, 0);
    m_title = plainLabel({}, m_result, QStringLiteral("reportTitle"));
    m_title->setProperty("textSize", QStringLiteral("subtitle"));
    m_periodLine = plainLabel({}, m_result, QStringLiteral("reportPeriodText"));
    m_periodLine->setProperty("tone", QStringLiteral("muted"));
    result->addWidget(m_title);
    result->addWidget(m_periodLine);
    m_boxRow = new QHBoxLayout;
    result->addLayout(m_boxRow);
    m_chips = plainLabel({}, m_result, QStringLiteral("reportChips"));
    result->addWidget(m_chips);
    m_note = plainLabel({}, m_result, QStringLiteral("reportNote"));
    m_note->setProperty("tone", QStringLiteral("warning"));
    m_note->setWordWrap(true);
    result->addWidget(m_note);
    m_model = new JsonTableModel({}, this);
    m_table = new QTableView(m_result);
    m_table->setObjectName(QStringLiteral("reportTable"));
    m_table->setModel(m_model);
    m_table->setItemDelegate(new ListDelegate({}, m_table));
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setAlternatingRowColors(true);
    m_table->setShowGrid(false);
    m_table->setWordWrap(false);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(28);
    m_table->horizontalHeader()->setResizeContentsPrecision(50);
    m_table->setMinimumHeight(420);
    result->addWidget(m_table);
    m_footer = plainLabel({}, m_result, QStringLiteral("reportFooter"));
    m_footer->setStyleSheet(QStringLiteral("font-weight: 600;"));
    m_footer->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    result->addWidget(m_footer);
    m_area = new ReportArea(m_result);
    m_area->setObjectName(QStringLiteral("reportPrintArea"));
    m_area->hide(); // the print preview window shows the pages
    result->addWidget(m_area);
    layout->addWidget(m_result);
    layout->addStretch();

    connect(m_generate, &QPushButton::clicked, this, [this] { generate(); });
    connect(m_clear, &QPushButton::clicked, this, [this] { clear(); });
    // The printed pages are laid out when asked for, not on every generation.
    connect(m_print, &QPushButton::clicked, this, [this] {
        // While nothing is shown or a run is loading, the button does nothing, even though it is
        // hidden in those states anyway.
        if (!resultShown())
            return;
        // The report is built from the current widget texts, and the area's title is the shown
        // report title.
        m_area->setReport(printedReport(), m_title->text());
        m_area->preview();
    });
    connect(m_slot, &LoadSlot::stateChanged, this, [this] { updateState(); });
    connect(m_slot, &LoadSlot::failed, this, [this] {
        // The subclass drops what a failed run gathered before the visibility is recomputed.
        abandon();
        updateState();
    });
    // Nothing is selected yet, so the action row and the result start hidden.
    updateState();
}

// Linear search by id; it returns a pointer into m_choices, and null for any id not declared,
// kNone included.
const ReportChoice *ReportScreen::choice(int id) const
{
    for (const ReportChoice &c : m_choices) {
        if (c.id == id)
            return &c;
    }
    return nullptr;
}

void ReportScreen::select(int id)
{
    // Clicking the selected card again keeps the running load and the shown result.
    if (id == m_selected)
        return;
    m_slot->cancel();
    abandon();
    // An unknown id selects nothing, which hides the action row.
    m_selected = choice(id) ? id : kNone;
    m_shown = false; // another report: what was shown goes
    updateState();
}

bool ReportScreen::isGenerating() const
{
    return m_slot->isLoading();
}

bool ReportScreen::resultShown() const
{
    // A result counts as shown only after showResult() and while no run is loading.
    return m_shown && !isGenerating();
}

QString ReportScreen::errorText() const
{
    // Empty while the box is hidden (from clear() until the next generate()) or showing no error.
    return !m_errorBox->isHidden() && m_errorBox->isShowingError() ? m_errorBox->errorText() : QString();
}

QList<std::pair<QString, QString>> ReportScreen::boxes() const
{
    QList<std::pair<QString, QString>> out;
    for (const ReportFigure &f : m_figures)
        out.append({f.label, f.value});
    return out;
}

QString ReportScreen::noteText() const
{
    return m_note->text();
}

QString ReportScreen::footerText() const
{
    return m_footer->text();
}

void ReportScreen::clear()
{
    // The order is cancel, let the subclass drop its data, then reset the widgets, so no late
    // answer repopulates the cleared screen.
    m_slot->cancel();
    abandon();
    m_selected = kNone;
    m_shown = false;
    m_model->setRows({});
    m_area->clear();
    m_errorBox->hide();
    updateState();
}

void ReportScreen::generate()
{
    // Without a selected report there is nothing to run.
    if (m_selected == kNone)
        return;
    m_shown = false;
    // clear() hides the error box, so each generation makes it visible again for this run's
    // errors.
    m_errorBox->show();
    abandon();
    // The period is captured now, so changing the picker afterwards does not alter the shown
    // period line or the printed report until the next generation.
    m_runPeriod = m_period->description();
    // choice() cannot return null here: select() stores only declared ids or kNone, and kNone
    // returned above.
    m_hasPeriod = choice(m_selected)->hasPeriod;
    run(m_selected);
    // Called after run() so that the button reads "Gerando..." and is disabled if the slot is now
    // loading.
    updateState();
}

bool ReportScreen::requireList(const ServerAnswer &answer, const QString &field)
{
    if (answer.data().value(field).isArray())
        return true;
    // Callers must stop the run when this returns false, since the slot has already been rejected.
    m_slot->reject(QStringLiteral("Erro"));
    return false;
}

void ReportScreen::setFigures(const QList<ReportFigure> &figures)
{
    // Deleting the previous cards also takes them out of m_boxRow before the new ones are added.
    qDeleteAll(m_boxes);
    m_boxes.clear();
    m_figures = figures;
    for (const ReportFigure &f : figures) {
        auto *box = new StatCard(f.label, {}, f.tone, m_result);
        // Names follow position: reportBox0, reportBox1 and so on.
        box->setObjectName(QStringLiteral("reportBox%1").arg(m_boxes.size()));
        box->setValue(f.value);
        m_boxRow->addWidget(box);
        m_boxes.append(box);
    }
}

void ReportScreen::showResult(const ReportResult &result)
{
    const ReportChoice *c = choice(result.id);
    // A result whose id matches no declared choice gets an empty title.
    m_title->setText(c ? c->title : QString());
    m_periodLine->setText(QStringLiteral("Período: %1").arg(m_runPeriod));
    // The line's text is always set, but it shows only for reports with a period, as captured by
    // generate().
    m_periodLine->setVisible(m_hasPeriod);
    setFigures(result.figures);
    m_chips->setText(result.chips);
    m_chips->setVisible(!result.chips.isEmpty());
    m_note->setText(result.note);
    m_note->setVisible(!result.note.isEmpty());
    // The columns are set before the rows, and sizing runs after both, so measurement reads the
    // new data.
    m_model->setColumns(result.columns);
    m_model->setRows(result.rows);
    sizeColumns();
    m_footer->setText(result.footer);
    m_footer->setVisible(!result.footer.isEmpty());
    m_printedFooter = result.printedFooter;
    // Pages laid out for the previous result are dropped, and the print button lays them out
    // again.
    m_area->clear();
    m_shown = true;
    updateState();
}

void ReportScreen::sizeColumns()
{
    QHeaderView *header = m_table->horizontalHeader();
    // Every column first fits its contents; stretch and badge columns are then overridden one by
    // one.
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    const QFontMetrics metrics = m_table->fontMetrics();
    // With 5000 rows only the first 1000 are measured, so a wider label further down may be
    // clipped.
    const int measured = std::min(m_model->rowCount(), kBadgeRowsMeasured);
    for (int col = 0; col < m_model->columnCount(); ++col) {
        const JsonColumn &column = m_model->columns().at(col);
        if (column.stretch) {
            header->setSectionResizeMode(col, QHeaderView::Stretch);
        } else if (column.kind == ColumnKind::Badge) {
            // Room for the widest pill, not just its text.
            int widest = metrics.horizontalAdvance(column.header);
            for (int row = 0; row < measured; ++row)
                widest = std::max(widest, metrics.horizontalAdvance(m_model->index(row, col).data().toString()));
            header->setSectionResizeMode(col, QHeaderView::Interactive);
            // Starting from the header's width: a widest label of 64 px gives a 100 px section
            // that the operator can still resize.
            header->resizeSection(col, widest + kBadgePadding);
        }
    }
}

print::Report ReportScreen::printedReport() const
{
    print::Report r;
    // Only the period line goes in the page header, with no company, which still makes
    // hasPageHeader() true.
    if (m_hasPeriod)
        r.pageHeader(QString(), m_periodLine->text());
    r.heading(m_title->text());
    if (m_hasPeriod)
        r.parameter(QStringLiteral("Período"), m_runPeriod);
    r.totals(boxes());
    if (!m_chips->text().isEmpty())
        r.text(m_chips->text());
    if (!m_note->text().isEmpty())
        r.text(m_note->text());
    // A share bar prints as nothing: its figure has a column of its own.
    QList<int> printed;
    for (int col = 0; col < m_model->columnCount(); ++col) {
        if (m_model->columns().at(col).kind != ColumnKind::ShareBar)
            printed.append(col);
    }
    print::ReportTable table;
    for (int col : printed) {
        table.header << m_model->columns().at(col).header;
        // Only the horizontal part of the alignment is kept for the printed cells.
        table.alignments << (m_model->columns().at(col).alignment & Qt::AlignHorizontal_Mask);
    }
    for (int row = 0; row < m_model->rowCount(); ++row) {
        QStringList cells;
        for (int col : printed)
            cells << m_model->index(row, col).data().toString();
        table.rows << cells;
    }
    if (!m_printedFooter.isEmpty() && !printed.isEmpty()) {
        // Starts as one empty text per printed column. Example: printed [0,1,3] (column 2 a share
        // bar) with footer {0:"TOTAL", 2:"x", 3:"R$ 10"} gives ["TOTAL", "", "R$ 10"], and the
        // entry for column 2 is dropped.
        QStringList footer(printed.size());
        for (const auto &[col, text] : m_printedFooter) {
            const qsizetype at = printed.indexOf(col);
            if (at >= 0)
                footer[at] = text;
        }
        table.footer = footer;
    }
    r.table(table);
    return r;
}

void ReportScreen::updateState()
{
    // Cards were built in the same order as m_choices, so index i of each list describes the same
    // report.
    for (qsizetype i = 0; i < m_cards.size(); ++i)
        m_cards[i]->setChecked(m_choices.at(i).id == m_selected);
    const ReportChoice *c = choice(m_selected);
    const bool generating = isGenerating();
    m_actions->setVisible(c != nullptr);
    m_periodPanel->setVisible(c && c->hasPeriod);
    m_generate->setText(generating ? QStringLiteral("Gerando...") : QStringLiteral("Gerar Relatório"));
    // Generation needs a selected report and no run in progress.
    m_generate->setEnabled(!generating && c);
    m_print->setVisible(resultShown());
    m_result->setVisible(resultShown());
}

} // namespace orvala

/*
 * Shows a list field of one server answer as a table under a status line. The constructor stacks a
 * muted status label above a hidden, read-only table that views a JsonTableModel. load sends the
 * reply and hands its result to showAnswer. showAnswer either leaves the status line up, with the
 * error or the no-rows text, or hides it and shows the table sized to hold every row before
 * calling rowsShown.
 */
#include "ui/shell/widgets/rowtablepanel.h"

#include "ui/shell/widgets/labels.h"
#include "ui/shell/widgets/listdelegate.h"
#include "ui/shell/widgets/serveranswer.h"
#include "ui/shell/widgets/styleproperty.h"
#include "ui/shell/widgets/tablefit.h"

#include <QHeaderView>
#include <QLabel>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

namespace orvala {

RowTablePanel::RowTablePanel(const QString &prefix, QList<JsonColumn> columns, RowTableTexts texts, QWidget *parent)
    : DetailPanel(parent), m_texts(std::move(texts))
{
    // The model is a child of the panel, and the table only views it.
    m_model = new JsonTableModel(std::move(columns), this);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(12, 8, 12, 8);
    m_status = plainLabel(m_texts.loading, this, prefix + QStringLiteral("Status"));
    m_status->setProperty("tone", QStringLiteral("muted"));
    m_layout->addWidget(m_status);

    m_table = new QTableView(this);
    m_table->setObjectName(prefix + QStringLiteral("Table"));
    m_table->setModel(m_model);
    m_table->setItemDelegate(new ListDelegate({}, m_table));
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    // There are no scroll bars because showAnswer fixes the table's height to hold all its rows.
    m_table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Stays hidden until an answer with at least one row arrives.
    m_table->hide();
    m_layout->addWidget(m_table);
}

void RowTablePanel::load(CommandCatalogue::Reply reply, const QString &field)
{
    // `field` is captured by value because showAnswer runs later, when the result arrives.
    request(0, std::move(reply), [this, field](const Result<QJsonValue> &r) { showAnswer(r, field); });
}

QString RowTablePanel::statusText() const
{
    return m_status->isHidden() ? QString() : m_status->text();
}

void RowTablePanel::showAnswer(const Result<QJsonValue> &result, const QString &field)
{
    const ServerAnswer answer = ServerAnswer::from(result, m_texts.failure);
    // On a failed or refused answer the status line stays, now in the danger tone, and the table
    // stays hidden.
    if (!answer.ok()) {
        m_status->setText(answer.errorText());
        setStyleProperty(m_status, "tone", QStringLiteral("danger"));
        return;
    }
    const QJsonArray rows = answer.list(field);
    m_model->setRows(rows);
    // An empty list keeps the status line with the no-rows text, and the table stays hidden.
    if (rows.isEmpty()) {
        m_status->setText(m_texts.empty);
        return;
    }
    m_status->hide();
    m_table->show();
    m_table->resizeColumnsToContents();
    // The columns are fitted first. The height is then fixed to what heightForRows gives, so every
    // row shows without the table scrolling.
    m_table->setFixedHeight(heightForRows(m_table));
    rowsShown(rows);
}

} // namespace orvala

/*
 * Drives a card that lists names through a LoadSlot, a JsonTableModel and a ListDelegate that
 * draws the delete icon. reload() fills m_items and the model from the spec's list command. add()
 * and removeItem() each run one command through whenReady; they reload on success or store the
 * refusal in m_actionError. refresh() recomputes every visible state from m_adding, m_removing,
 * m_items and the error texts, so each state change ends with a call to it.
 */
#include "ui/shell/widgets/quicklist.h"

#include "ui/services/whenready.h"
#include "ui/shell/theme/icons.h"
#include "ui/shell/widgets/confirmation.h"
#include "ui/shell/widgets/jsontablemodel.h"
#include "ui/shell/widgets/jsontext.h"
#include "ui/shell/widgets/labels.h"
#include "ui/shell/widgets/listcolumns.h"
#include "ui/shell/widgets/listdelegate.h"
#include "ui/shell/widgets/serveranswer.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvala {

QuickList::QuickList(CommandCatalogue &catalogue, QuickListSpec spec, QWidget *parent)
    : QFrame(parent), m_catalogue(catalogue), m_spec(std::move(spec))
{
    setProperty("role", QStringLiteral("card"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 10);
    layout->setSpacing(6);

    auto *header = new QHBoxLayout;
    QLabel *title = plainLabel(m_spec.title, "quickListTitle", this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    header->addWidget(title, 1);
    auto *close = new QToolButton(this);
    close->setObjectName(QStringLiteral("quickListClose"));
    close->setIcon(icons::icon(QStringLiteral("x"), QApplication::palette().color(QPalette::ButtonText)));
    close->setToolTip(QStringLiteral("Fechar"));
    close->setAutoRaise(true);
    header->addWidget(close);
    layout->addLayout(header);

    m_error = plainLabel({}, "quickListError", this, "danger");
    m_error->setWordWrap(true);
    m_error->hide();
    layout->addWidget(m_error);

    RowAction remove{QStringLiteral("delete"), QStringLiteral("trash"), QStringLiteral("Excluir"), Tone::Danger};
    remove.run = [this](const QJsonObject &row) { removeItem(row.value(m_spec.keyField)); };
    // The delete icon reads as busy while the row's key, taken as text, is in m_removing.
    remove.busy = [this](const QJsonObject &row) {
        return m_removing.contains(json::text(row.value(m_spec.keyField)));
    };
    m_model = new JsonTableModel({col::name(QStringLiteral("Nome"), m_spec.nameField), col::actions()}, this);
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("quickListTable"));
    // Tab moves on to the next control; the arrows move through the rows.
    m_table->setTabKeyNavigation(false);
    m_table->setModel(m_model);
    m_delegate = new ListDelegate({remove}, m_table);
    m_table->setItemDelegate(m_delegate);
    m_table->horizontalHeader()->hide();
    m_table->verticalHeader()->hide();
    // Column 0 takes the spare width, and column 1 is held at exactly the delegate's actions
    // width.
    m_table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Fixed);
    m_table->horizontalHeader()->resizeSection(1, m_delegate->actionsWidth());
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setShowGrid(false);
    m_table->setMinimumHeight(120);
    m_table->setMaximumHeight(200);
    connect(m_delegate, &ListDelegate::actionClicked, this, [this](int, const QModelIndex &index) {
        const QJsonObject row = m_model->rowAt(index.row());
        // Rows whose key is already being removed are ignored, as are clicks for which the model
        // returns an empty row.
        if (!row.isEmpty() && !m_removing.contains(json::text(row.value(m_spec.keyField))))
            removeItem(row.value(m_spec.keyField));
    });
    layout->addWidget(m_table);
    m_empty = plainLabel(QStringLiteral("Nenhum item"), "quickListEmpty", this, "muted");
    m_empty->hide();
    layout->addWidget(m_empty);

    auto *addRow = new QHBoxLayout;
    m_entry = new QLineEdit(this);
    m_entry->setObjectName(QStringLiteral("quickListEntry"));
    m_entry->setPlaceholderText(QStringLiteral("Novo %1…").arg(m_spec.title.toLower()));
    addRow->addWidget(m_entry, 1);
    m_add = new QPushButton(QStringLiteral("Adicionar"), this);
    m_add->setObjectName(QStringLiteral("quickListAdd"));
    addRow->addWidget(m_add);
    layout->addLayout(addRow);

    // Each state change of the slot re-runs refresh(), so the load error and the empty mark follow
    // every load.
    m_load = new LoadSlot(this, QStringLiteral("Erro ao carregar %1").arg(m_spec.title.toLower()));
    connect(m_load, &LoadSlot::stateChanged, this, &QuickList::refresh);
    connect(close, &QToolButton::clicked, this, &QuickList::closeRequested);
    connect(m_add, &QPushButton::clicked, this, &QuickList::add);
    connect(m_entry, &QLineEdit::returnPressed, this, &QuickList::add);
    // Typing re-runs refresh(), so Adicionar turns on and off with the trimmed entry.
    connect(m_entry, &QLineEdit::textChanged, this, &QuickList::refresh);
    refresh();
}

void QuickList::reload()
{
    m_load->load([this] { return m_spec.list(m_catalogue); },
                 [this](const ServerAnswer &answer) {
                     // The rows under rowsField replace m_items wholesale, and itemsChanged
                     // carries the new array to its listeners.
                     m_items = answer.list(m_spec.rowsField);
                     m_model->setRows(m_items);
                     Q_EMIT itemsChanged(m_items);
                 });
}

QString QuickList::errorText() const
{
    // An add or delete refusal hides the load error until setError clears it.
    return m_actionError.isEmpty() ? m_load->errorText() : m_actionError;
}

void QuickList::setError(const QString &text)
{
    m_actionError = text;
    refresh();
}

void QuickList::add()
{
    const QString name = m_entry->text().trimmed();
    // m_adding blocks a second add, whether from Enter or the button, while one request is out.
    if (name.isEmpty() || m_adding)
        return;
    m_adding = true;
    setError({});
    // The entry is cleared only on success, so a refused name stays in place for correction.
    whenReady(this, m_spec.create(m_catalogue, name), [this](const Result<QJsonValue> &result) {
        m_adding = false;
        const ServerAnswer answer = ServerAnswer::from(result, QStringLiteral("Erro ao adicionar"));
        if (answer.ok()) {
            m_entry->clear();
            reload();
        } else {
            setError(answer.errorText());
        }
        refresh();
    });
    // This runs right after sending, so the button greys out while the request is pending.
    refresh();
}

void QuickList::removeItem(const QJsonValue &key)
{
    // Keys are compared as text, but the original JSON key is what gets passed to the remove
    // command.
    const QString id = json::text(key);
    if (m_removing.contains(id))
        return;
    Confirmation::ask(this, QStringLiteral("Excluir este item?"), [this, key, id] {
        // The key is marked busy only once the operator confirms; a cancelled question leaves it
        // free.
        m_removing.insert(id);
        setError({});
        whenReady(this, m_spec.remove(m_catalogue, key), [this, id](const Result<QJsonValue> &result) {
            m_removing.remove(id);
            const ServerAnswer answer = ServerAnswer::from(result, QStringLiteral("Erro ao excluir"));
            if (answer.ok())
                reload();
            else
                setError(answer.errorText());
            refresh();
        });
        refresh();
    });
}

void QuickList::refresh()
{
    const QString error = errorText();
    m_error->setText(error);
    m_error->setVisible(!error.isEmpty());
    // Until the first load finishes, an empty list still shows the table rather than Nenhum item.
    const bool empty = m_load->loadedOnce() && m_items.isEmpty();
    m_empty->setVisible(empty);
    m_table->setVisible(!empty);
    m_add->setEnabled(!m_adding && !m_entry->text().trimmed().isEmpty());
    // This repaints the rows so that the delegate's busy marks track m_removing.
    m_table->viewport()->update();
}

} // namespace orvala

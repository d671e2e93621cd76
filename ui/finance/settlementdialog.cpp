/*
 * Builds the settlement dialog for a set of titles on one side: the user picks a settlement date,
 * fills the posting box and adds postings. Postings collect in m_postings, a local JSON array that
 * the other methods read. Each add or remove calls refresh, which loads the array into the table
 * model, recomputes the four tiles from launched, remaining and credit, and allows submit only
 * while a posting exists. The postings and the next key also travel with the form draft. On
 * submit, confirm builds the request from the postings and sends it through previsaoBaixar,
 * emitting settled with the server's message on success.
 */
#include "ui/finance/settlementdialog.h"

#include "ui/finance/financelookups.h"
#include "ui/finance/financetexts.h"
#include "ui/shell/widgets/datefield.h"
#include "ui/shell/widgets/formatters.h"
#include "ui/shell/widgets/formdraft.h"
#include "ui/shell/widgets/jsontext.h"
#include "ui/shell/widgets/labels.h"
#include "ui/shell/widgets/listcolumns.h"
#include "ui/shell/widgets/listdelegate.h"
#include "ui/shell/widgets/lookupselect.h"
#include "ui/shell/widgets/serveranswer.h"
#include "ui/shell/widgets/statcard.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace orvala::finance {

namespace {

// Rounds to two decimals by scaling to cents: 3.14159 becomes 314.159, rounds to 314 and returns
// 3.14. Posting values, launched, remaining and credit all pass through it, so tiles and the
// request carry whole cents.
double cents(double value)
{
    return std::round(value * 100) / 100;
}

} // namespace

SettlementDialog::SettlementDialog(CommandCatalogue &catalogue, const QString &side, const QStringList &ids,
                                   double total, const QJsonArray &accounts, QWidget *parent)
    : FormDialog(QStringLiteral("Baixa — ") + sideTitle(side),
                 QStringLiteral("%1 título(s) selecionado(s) · Total: %2").arg(ids.size()).arg(fmt::money(total)),
                 QStringLiteral("Confirmar Baixa"), parent),
      m_catalogue(catalogue), m_side(side), m_ids(ids), m_total(total)
{
    setObjectName(QStringLiteral("settlementDialog"));
    // The dialog deletes itself when closed, so no caller may use its pointer after the close.
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumWidth(780);

    m_date = new DateField(this);
    m_date->setObjectName(QStringLiteral("settlementDate"));
    // The settlement date and the posting date both start at today but are independent. Only
    // m_date goes into the request, as dtabaixa; the posting date becomes each posting's dtalnc.
    m_date->setIso(fmt::todayIso());
    addField(QStringLiteral("Data da Baixa *"), m_date);

    // The box that adds a posting.
    auto *box = new QFrame(this);
    box->setObjectName(QStringLiteral("settlementBox"));
    box->setFrameShape(QFrame::StyledPanel);
    auto *grid = new QGridLayout(box);
    auto *heading = plainLabel(QStringLiteral("Adicionar Forma de Pagamento"), box);
    heading->setStyleSheet(QStringLiteral("font-weight: 600;"));
    grid->addWidget(heading, 0, 0, 1, 4);
    // Hidden until addPosting finds a problem. Each new attempt clears it first.
    m_boxMessage = plainLabel({}, box, QStringLiteral("settlementBoxMessage"));
    m_boxMessage->setProperty("tone", QStringLiteral("danger"));
    m_boxMessage->hide();
    grid->addWidget(m_boxMessage, 1, 0, 1, 4);
    m_type = new QComboBox(box);
    m_type->setObjectName(QStringLiteral("postingType"));
    m_type->addItem(QStringLiteral("Entrada (+)"), QStringLiteral("C"));
    m_type->addItem(QStringLiteral("Saída (−)"), QStringLiteral("D"));
    // The item data "C"/"D" becomes the posting's tiplnc. A side of "C" preselects Entrada; any
    // other side preselects Saída.
    m_type->setCurrentIndex(side == u"C" ? 0 : 1);
    m_postingDate = new DateField(box);
    m_postingDate->setObjectName(QStringLiteral("postingDate"));
    m_postingDate->setIso(fmt::todayIso());
    m_value = new QLineEdit(box);
    m_value->setObjectName(QStringLiteral("postingValue"));
    m_value->setPlaceholderText(QStringLiteral("0,00"));
    // Account choices come from the accounts array passed in, while the history and form lookups
    // are given the catalogue.
    m_account = accountSelect(accounts, box, QStringLiteral("postingAccount"));
    m_history = historySelect(m_catalogue, box, QStringLiteral("postingHistory"));
    m_form = formSelect(m_catalogue, box, QStringLiteral("postingForm"));
    m_complement = new QLineEdit(box);
    m_complement->setObjectName(QStringLiteral("postingComplement"));
    m_complement->setPlaceholderText(QStringLiteral("Opcional"));
    m_note = new QLineEdit(box);
    m_note->setObjectName(QStringLiteral("postingNote"));
    m_note->setPlaceholderText(QStringLiteral("Opcional"));
    auto *add = new QPushButton(QStringLiteral("Adicionar"), box);
    add->setObjectName(QStringLiteral("postingAdd"));
    // Puts the caption on one grid row and the field on the row below, so each form row takes two
    // grid rows; that is why the rows below step 2, 4, 6, 8.
    const auto place = [grid, box](int row, int column, const QString &caption, QWidget *field, int span = 1) {
        grid->addWidget(plainLabel(caption, box), row, column, 1, span);
        grid->addWidget(field, row + 1, column, 1, span);
    };
    place(2, 0, QStringLiteral("Tipo"), m_type);
    place(2, 1, QStringLiteral("Data Lançamento"), m_postingDate);
    place(2, 2, QStringLiteral("Valor *"), m_value, 2);
    place(4, 0, QStringLiteral("Conta Caixa/Banco *"), m_account, 2);
    place(4, 2, QStringLiteral("Histórico Padrão *"), m_history, 2);
    place(6, 0, QStringLiteral("Forma de Pagamento *"), m_form, 2);
    place(6, 2, QStringLiteral("Histórico Complementar"), m_complement, 2);
    place(8, 0, QStringLiteral("Observação"), m_note, 3);
    // The button sits in column 3 of row 9, beside the note, which spans columns 0 to 2.
    grid->addWidget(add, 9, 3);
    body()->addWidget(box);
    connect(add, &QPushButton::clicked, this, &SettlementDialog::addPosting);
    // Enter in the value adds the posting (and never reaches the dialog's
    // default button).
    m_value->installEventFilter(this);

    // The postings.
    JsonColumn value = col::money(QStringLiteral("Valor"), QStringLiteral("vlr"));
    // Values with tiplnc "C" show in the success tone; any other type shows as danger, matching
    // the type box.
    value.tone = [](const QJsonObject &r) { return json::text(r, "tiplnc") == u"C" ? Tone::Success : Tone::Danger; };
    // The second column joins the history and form names. Those names are stored in each posting
    // only for this display.
    m_model = new JsonTableModel({col::name(QStringLiteral("Conta"), QStringLiteral("nomecnt")),
                                  col::computed(QStringLiteral("Hist./Forma"), QStringLiteral("nomehistp"),
                                                [](const QJsonObject &r) -> QString {
                                                    return json::text(r, "nomehistp") + QStringLiteral(" / ")
                                                           + json::text(r, "nomefrm");
                                                }),
                                  col::date(QStringLiteral("Data"), QStringLiteral("dtalnc")), value, col::actions()},
                                 this);
    // Rows are identified by the local key that addPosting assigns, because the postings have no
    // server id before the settlement is sent.
    m_model->setIdField(QStringLiteral("key"));
    RowAction remove{QStringLiteral("remove"), QStringLiteral("trash"), QStringLiteral("Remover"), Tone::Danger};
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("postingTable"));
    m_table->setModel(m_model);
    auto *delegate = new ListDelegate({remove}, m_table);
    m_table->setItemDelegate(delegate);
    m_table->verticalHeader()->hide();
    // The table is read-only; its only interaction is the remove action.
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_table->setMinimumHeight(120);
    // Maps the clicked view row to its position in m_model->rows() before reading the key, and
    // ignores the click when there is no such row.
    connect(delegate, &ListDelegate::actionClicked, this, [this](int, const QModelIndex &index) {
        const int source = m_model->sourceRow(index.row());
        if (source != JsonTableModel::kNoRow)
            removePosting(m_model->rows().at(source).toObject().value(u"key").toInt());
    });
    body()->addWidget(m_table);

    const QList<StatCard *> tiles = addStatCardRow(body(), this,
                                                   {{QStringLiteral("Total Títulos"), QStringLiteral("tileTotal")},
                                                    {QStringLiteral("Lançado"), QStringLiteral("tileLaunched")},
                                                    {QStringLiteral("Restante"), QStringLiteral("tileRemaining")},
                                                    {QStringLiteral("Crédito"), QStringLiteral("tileCredit")}});
    // The indices rely on the order of the four tiles requested above.
    m_totalCard = tiles.at(0);
    m_launchedCard = tiles.at(1);
    m_remainingCard = tiles.at(2);
    m_creditCard = tiles.at(3);

    // Marked clean before the draft is set up, so the freshly built form starts unmodified.
    markClean();
    // The draft of a settlement belongs to the titles being settled.
    QStringList titles = m_ids;
    titles.sort();
    // The ids are sorted first, so the key does not depend on selection order: side "C" with ids 7
    // and 3 gives "C:3,7".
    keepDraft(m_side + u':' + titles.join(u','));
    connect(this, &FormDialog::submitted, this, &SettlementDialog::confirm);
    // First refresh: the table is hidden, the tiles show the total with nothing launched, and
    // submit is not allowed.
    refresh();
}

QJsonObject SettlementDialog::draftState() const
{
    // Keeps the postings with their names and keys, plus nextKey. The settlement date and the box
    // fields are not part of it.
    return {{QStringLiteral("postings"), m_postings}, {QStringLiteral("nextKey"), m_nextKey}};
}

void SettlementDialog::restoreDraft(const QJsonObject &state)
{
    m_postings = state.value(u"postings").toArray();
    // nextKey falls back to 1 and is raised above every restored key, so new postings cannot reuse
    // one. Example: stored nextKey 2 with a posting keyed 5 gives 6.
    int next = state.value(u"nextKey").toInt(1);
    for (const QJsonValue &posting : std::as_const(m_postings))
        next = std::max(next, posting.toObject().value(u"key").toInt() + 1);
    m_nextKey = next;
    refresh();
}

bool SettlementDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Only key presses in the value field are handled here; every other event goes to FormDialog.
    if (watched == m_value && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            addPosting();
            // Returning true consumes Enter even when addPosting fails. Its message then shows in
            // the box, and the dialog is not submitted.
            return true;
        }
    }
    return FormDialog::eventFilter(watched, event);
}

bool SettlementDialog::addPosting()
{
    // Clearing first means a successful add leaves no earlier message behind.
    m_boxMessage->clear();
    m_boxMessage->hide();
    QString problem;
    // The checks run as account, history, form, value, and only the first failure is reported. The
    // value test is written as !(value > 0), so NaN is rejected too.
    const double value = typedAmount(m_value->text());
    if (m_account->value().toInteger() == 0)
        problem = QStringLiteral("Informe a conta caixa/banco");
    else if (m_history->value().toInteger() == 0)
        problem = QStringLiteral("Informe o histórico padrão");
    else if (m_form->value().toInteger() == 0)
        problem = QStringLiteral("Informe a forma de pagamento");
    else if (!(value > 0))
        problem = QStringLiteral("Informe um valor maior que zero");
    if (!problem.isEmpty()) {
        m_boxMessage->setText(problem);
        m_boxMessage->show();
        return false;
    }
    // The key is post-incremented: the first posting gets 1 and nextKey becomes 2. Ids are kept
    // for the request and names for the table. Complement and note are trimmed, and empty ones are
    // stored here but left out by request.
    QJsonObject posting{{QStringLiteral("key"), m_nextKey++},
                        {QStringLiteral("tiplnc"), m_type->currentData().toString()},
                        {QStringLiteral("idcnt"), m_account->value()},
                        {QStringLiteral("nomecnt"), m_account->currentText()},
                        {QStringLiteral("idhistp"), m_history->value()},
                        {QStringLiteral("nomehistp"), m_history->currentText()},
                        {QStringLiteral("idtipdoc"), m_form->value()},
                        {QStringLiteral("nomefrm"), m_form->currentText()},
                        {QStringLiteral("dtalnc"), m_postingDate->iso()},
                        {QStringLiteral("vlr"), cents(value)},
                        {QStringLiteral("histcmp"), m_complement->text().trimmed()},
                        {QStringLiteral("obs"), m_note->text().trimmed()}};
    m_postings.append(posting);
    // Only value, complement and note are cleared. Type, date, account, history and form stay, so
    // the next posting starts from the same choices.
    m_value->clear();
    m_complement->clear();
    m_note->clear();
    markDirty();
    refresh();
    return true;
}

void SettlementDialog::removePosting(int key)
{
    for (qsizetype i = 0; i < m_postings.size(); ++i) {
        // Removes the first posting with this key; keys are unique because nextKey only grows. An
        // unknown key changes nothing and is not marked dirty, though the view still refreshes.
        if (m_postings.at(i).toObject().value(u"key").toInt() == key) {
            m_postings.removeAt(i);
            markDirty();
            break;
        }
    }
    refresh();
}

double SettlementDialog::launched() const
{
    double sum = 0;
    for (const QJsonValue &p : m_postings)
        sum += p.toObject().value(u"vlr").toDouble();
    // The sum is rounded once, after adding all posting values.
    return cents(sum);
}

double SettlementDialog::remaining() const
{
    // Clamped at zero. With a total of 100 and postings of 60 and 50, launched is 110, remaining
    // is 0 and credit is 10.
    return std::max(0.0, cents(m_total - launched()));
}

double SettlementDialog::credit() const
{
    return std::max(0.0, cents(launched() - m_total));
}

QString SettlementDialog::boxMessage() const
{
    return m_boxMessage->text();
}

QJsonObject SettlementDialog::request() const
{
    QJsonArray lines;
    for (const QJsonValue &value : m_postings) {
        const QJsonObject p = value.toObject();
        QJsonObject line;
        // Only these fields reach the server. The local key and the display names stay behind.
        for (const char *field : {"tiplnc", "idcnt", "idhistp", "idtipdoc", "dtalnc", "vlr"})
            line.insert(QLatin1String(field), p.value(QLatin1String(field)));
        // Complement and observation are sent only when non-empty.
        for (const char *optional : {"histcmp", "obs"}) {
            if (!p.value(QLatin1String(optional)).toString().isEmpty())
                line.insert(QLatin1String(optional), p.value(QLatin1String(optional)));
        }
        lines.append(line);
    }
    // The ids go in the order given to the constructor, unlike the sorted draft key.
    return {{QStringLiteral("ids"), m_ids.join(u',')},
            {QStringLiteral("dtabaixa"), m_date->iso()},
            {QStringLiteral("lancamentos"), lines}};
}

void SettlementDialog::refresh()
{
    m_model->setRows(m_postings);
    m_table->setVisible(!m_postings.isEmpty());
    m_totalCard->setValue(fmt::money(m_total));
    m_launchedCard->setValue(fmt::money(launched()));
    m_remainingCard->setValue(fmt::money(remaining()));
    // The remaining tile turns to warning while anything is left; credit turns to success once
    // postings exceed the total.
    m_remainingCard->setTone(remaining() > 0 ? Tone::Warning : Tone::Neutral);
    m_creditCard->setValue(fmt::money(credit()));
    m_creditCard->setTone(credit() > 0 ? Tone::Success : Tone::Neutral);
    setSubmitAllowed(!m_postings.isEmpty());
}

void SettlementDialog::confirm()
{
    // Checked again so confirm does not depend on setSubmitAllowed alone.
    if (m_postings.isEmpty()) {
        setError(QStringLiteral("Adicione pelo menos um lançamento"));
        return;
    }
    setError({});
    // Sends with its busy and error texts. Only the success handler emits settled, carrying the
    // server's message.
    save(m_catalogue.previsaoBaixar(request()), QStringLiteral("Baixando…"), QStringLiteral("Erro ao baixar"),
         [this](const ServerAnswer &answer) { Q_EMIT settled(answer.message()); });
}

} // namespace orvala::finance

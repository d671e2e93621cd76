/*
 * Edits one cash posting inside a FormDialog. The constructor builds the fields and loads them
 * from the row, which is empty for a new posting. It then marks the form clean, keeps a draft and
 * only then connects submission to save. Type and status live in m_type and m_status and change
 * through paired toggle buttons. record gathers every field into the JSON for the server, and save
 * checks the required fields in a fixed order before sending a create or update command whose
 * callback emits saved.
 */
#include "ui/finance/postingeditor.h"

#include "ui/finance/financelookups.h"
#include "ui/finance/financetexts.h"
#include "ui/finance/partyfield.h"
#include "ui/shell/widgets/datefield.h"
#include "ui/shell/widgets/formatters.h"
#include "ui/shell/widgets/formdraft.h"
#include "ui/shell/widgets/jsontext.h"
#include "ui/shell/widgets/labels.h"
#include "ui/shell/widgets/lookupselect.h"
#include "ui/shell/widgets/serveranswer.h"
#include "ui/shell/widgets/styleproperty.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

namespace orvala::finance {

namespace {

// Two exclusive buttons in a row, added to `dialog` under `caption`.
std::pair<QPushButton *, QPushButton *> toggle(FormDialog *dialog, const QString &caption, const QString &first,
                                               const QString &second, const QString &name)
{
    auto *host = new QWidget(dialog);
    auto *row = new QHBoxLayout(host);
    row->setContentsMargins(0, 0, 0, 0);
    auto *a = new QPushButton(first, host);
    auto *b = new QPushButton(second, host);
    a->setObjectName(name + QStringLiteral("A"));
    b->setObjectName(name + QStringLiteral("B"));
    // A QButtonGroup is exclusive by default, so checking one button unchecks the other; the group
    // is parented to host and goes with it.
    auto *group = new QButtonGroup(host);
    for (QPushButton *button : {a, b}) {
        button->setCheckable(true);
        group->addButton(button);
        row->addWidget(button);
    }
    row->addStretch();
    dialog->addField(caption, host);
    return {a, b};
}

void mark(QPushButton *button, bool on, const char *tone)
{
    button->setChecked(on);
    // The tone property is set only on a checked button with a tone, so Pendente shows as checked
    // but untinted, and unchecking clears the tint.
    setStyleProperty(button, "tone", on && tone ? QString::fromLatin1(tone) : QString());
}

} // namespace

PostingEditor::PostingEditor(CommandCatalogue &catalogue, const QJsonObject &row, const QJsonArray &accounts,
                             QWidget *parent)
    : FormDialog(row.isEmpty() ? QStringLiteral("Novo Lançamento") : QStringLiteral("Editar Lançamento"), {},
                 row.isEmpty() ? QStringLiteral("Cadastrar") : QStringLiteral("Salvar"), parent),
      m_catalogue(catalogue), m_row(row), m_new(row.isEmpty())
{
    setObjectName(QStringLiteral("postingEditor"));
    // The dialog deletes itself when closed, so any pointer to it dangles after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumWidth(560);

    std::tie(m_inflow, m_outflow) = toggle(this, QStringLiteral("Tipo *"), QStringLiteral("Entrada (+)"),
                                           QStringLiteral("Saída (−)"), QStringLiteral("postingType"));
    // Clicks go through setType and setStatus rather than the buttons' checked state, so m_type
    // and m_status stay the values record reads.
    connect(m_inflow, &QPushButton::clicked, this, [this] { setType(QStringLiteral("C")); });
    connect(m_outflow, &QPushButton::clicked, this, [this] { setType(QStringLiteral("D")); });
    std::tie(m_pending, m_reconciled) = toggle(this, QStringLiteral("Status *"), QStringLiteral("Pendente"),
                                               QStringLiteral("Conciliado"), QStringLiteral("postingStatus"));
    connect(m_pending, &QPushButton::clicked, this, [this] { setStatus(QStringLiteral("A")); });
    connect(m_reconciled, &QPushButton::clicked, this, [this] { setStatus(QStringLiteral("F")); });

    m_party = new PartyField(QStringLiteral("Nome"), this);
    addField(QStringLiteral("Favorecido *"), m_party);
    m_date = new DateField(this);
    m_date->setObjectName(QStringLiteral("postingDate"));
    addField(QStringLiteral("Data Lançamento *"), m_date);
    m_value = new QLineEdit(this);
    m_value->setObjectName(QStringLiteral("postingValue"));
    m_value->setPlaceholderText(QStringLiteral("0,00"));
    addField(QStringLiteral("Valor *"), m_value);

    // Account and form side by side, each under its caption.
    auto *pair = new QWidget(this);
    auto *pairGrid = new QGridLayout(pair);
    pairGrid->setContentsMargins(0, 0, 0, 0);
    m_account = accountSelect(accounts, pair, QStringLiteral("postingAccount"));
    m_form = formSelect(m_catalogue, pair, QStringLiteral("postingForm"));
    pairGrid->addWidget(plainLabel(QStringLiteral("Conta Caixa/Banco *"), pair), 0, 0);
    pairGrid->addWidget(plainLabel(QStringLiteral("Forma de Pagamento *"), pair), 0, 1);
    pairGrid->addWidget(m_account, 1, 0);
    pairGrid->addWidget(m_form, 1, 1);
    pairGrid->setColumnStretch(0, 1);
    pairGrid->setColumnStretch(1, 1);
    addField({}, pair);
    m_history = historySelect(m_catalogue, this, QStringLiteral("postingHistory"));
    addField(QStringLiteral("Histórico Padrão *"), m_history);
    m_document = new QLineEdit(this);
    m_document->setObjectName(QStringLiteral("postingDocument"));
    m_document->setPlaceholderText(QStringLiteral("Opcional"));
    addField(QStringLiteral("Nº Documento"), m_document);
    m_complement = new QLineEdit(this);
    m_complement->setObjectName(QStringLiteral("postingComplement"));
    m_complement->setPlaceholderText(QStringLiteral("Opcional"));
    addField(QStringLiteral("Histórico Complementar"), m_complement);

    // A new posting is an inflow, pending, today; an edited one starts
    // reconciled only when it is.
    setType(m_new || json::text(row, "tiplnc") != u"D" ? QStringLiteral("C") : QStringLiteral("D"));
    setStatus(json::text(row, "status") == u"F" ? QStringLiteral("F") : QStringLiteral("A"));
    // A new posting defaults to party kind C, while an edited one keeps its tipfav, and PartyField
    // falls back to its first kind when tipfav is unknown.
    m_party->setValues(m_new ? QStringLiteral("C") : json::text(row, "tipfav"),
                       static_cast<qint64>(fmt::number(row.value(u"idfav"))), json::text(row, "nomefav"));
    // Only the yyyy-mm-dd part of dtalnc is kept, and a missing date becomes today.
    const QString date = json::text(row, "dtalnc").left(10);
    m_date->setIso(date.isEmpty() ? fmt::todayIso() : date);
    const double value = fmt::number(row.value(u"vlr"));
    // The amount is shown the pt-BR way, with two decimals and a comma, so 1234.5 becomes
    // "1234,50"; a value of zero or less leaves the box blank for its placeholder.
    m_value->setText(value > 0 ? QString::number(value, 'f', 2).replace(u'.', u',') : QString());
    m_account->setValue(static_cast<qint64>(fmt::number(row.value(u"idcnt"))));
    m_form->setValue(static_cast<qint64>(fmt::number(row.value(u"idfrmpgto"))));
    m_history->setValue(static_cast<qint64>(fmt::number(row.value(u"idhistp"))));
    m_document->setText(json::text(row, "ndoc"));
    m_complement->setText(json::text(row, "histcmp"));
    // markClean comes after every setter, so the loaded values form the clean state. keepDraft is
    // keyed by kNewRecord for a new posting and by the row's id otherwise.
    markClean();
    keepDraft(m_new ? FormDraft::kNewRecord : FormDraft::recordOf(m_row.value(u"id")));
    connect(this, &FormDialog::submitted, this, &PostingEditor::save);
}

void PostingEditor::setType(const QString &type)
{
    m_type = type;
    mark(m_inflow, type == u"C", "success");
    mark(m_outflow, type != u"C", "danger");
}

void PostingEditor::setStatus(const QString &status)
{
    m_status = status;
    mark(m_pending, status != u"F", nullptr);
    mark(m_reconciled, status == u"F", "success");
}

// Every widget is read at the moment of the call, so the record reflects the form as it stands
// when save runs.
QJsonObject PostingEditor::record() const
{
    // obs has no widget here and is carried over from the loaded row, so saving sends it back
    // unchanged.
    QJsonObject r{{QStringLiteral("tiplnc"), m_type},
                  {QStringLiteral("tipfav"), m_party->kind()},
                  {QStringLiteral("idfav"), m_party->code()},
                  {QStringLiteral("nomefav"), m_party->name()},
                  {QStringLiteral("idhistp"), m_history->value().toInteger()},
                  {QStringLiteral("idfrmpgto"), m_form->value().toInteger()},
                  {QStringLiteral("idcnt"), m_account->value().toInteger()},
                  {QStringLiteral("dtalnc"), m_date->iso()},
                  {QStringLiteral("vlr"), typedAmount(m_value->text())},
                  {QStringLiteral("status"), m_status},
                  {QStringLiteral("ndoc"), m_document->text()},
                  {QStringLiteral("histcmp"), m_complement->text()},
                  {QStringLiteral("obs"), json::text(m_row, "obs")}};
    // Only an edited posting sends its id; a new one goes without.
    if (!m_new)
        r.insert(QStringLiteral("id"), m_row.value(u"id"));
    return r;
}

void PostingEditor::save()
{
    const QJsonObject r = record();
    QString problem;
    // The first missing item wins, so with no favorecido and no value only the favorecido message
    // shows. A code typed as text reads as 0 and fails here. The value test's negation rejects 0,
    // negatives and NaN, and unreadable amount text counts as 0.
    if (r.value(u"idfav").toInteger() == 0)
        problem = QStringLiteral("Informe o favorecido");
    else if (r.value(u"idhistp").toInteger() == 0)
        problem = QStringLiteral("Informe o histórico padrão");
    else if (r.value(u"idfrmpgto").toInteger() == 0)
        problem = QStringLiteral("Informe a forma de pagamento");
    else if (r.value(u"idcnt").toInteger() == 0)
        problem = QStringLiteral("Informe a conta caixa/banco");
    else if (!(r.value(u"vlr").toDouble() > 0))
        problem = QStringLiteral("Valor deve ser maior que zero");
    if (!problem.isEmpty()) {
        setError(problem);
        return;
    }
    // A new posting goes to extratoNovo and an edited one to extratoAlterar, and the callback
    // passed here is what emits saved.
    FormDialog::save(m_new ? m_catalogue.extratoNovo(r) : m_catalogue.extratoAlterar(r), QStringLiteral("Salvando…"),
                     QStringLiteral("Erro ao salvar"), [this](const ServerAnswer &) { Q_EMIT saved(); });
}

} // namespace orvala::finance

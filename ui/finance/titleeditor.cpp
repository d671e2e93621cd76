/*
 * Builds the dialog that creates or edits a receivable ("C") or payable ("D") title and sends it
 * to the server. The constructor lays out the fields, then fills them from `row`, or from defaults
 * when `row` is empty. `record()` reads the widgets back into the request object. `save()` runs
 * when the dialog is submitted: it checks that object and sends it as `previsaoNovo` or
 * `previsaoAlterar`. The instalment count and its note exist only for new titles, so every path
 * that touches them first checks for null.
 */
#include "ui/finance/titleeditor.h"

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
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

namespace orvala::finance {

namespace {

// Keeps only the first ten characters, so a time part after an ISO date is dropped. A missing or
// empty field falls back to today.
QString dateOrToday(const QJsonObject &row, const char *field)
{
    const QString date = json::text(row, field).left(10);
    return date.isEmpty() ? fmt::todayIso() : date;
}

// Formats with two decimals and a comma, so 1234.5 becomes "1234,50". Zero or a negative value
// gives an empty text, which leaves the "0,00" placeholder showing for a new title.
QString amountText(double value)
{
    return value > 0 ? QString::number(value, 'f', 2).replace(u'.', u',') : QString();
}

} // namespace

// The title and button text depend only on whether `row` is empty. An empty row means a new title
// of `side`; otherwise the stored record decides.
TitleEditor::TitleEditor(CommandCatalogue &catalogue, const QString &side, const QJsonObject &row,
                         const QJsonArray &accounts, QWidget *parent)
    : FormDialog((row.isEmpty() ? QStringLiteral("Nova Conta") : QStringLiteral("Editar Conta")) + QStringLiteral(" — ")
                     + sideVerb(side),
                 {}, row.isEmpty() ? QStringLiteral("Cadastrar") : QStringLiteral("Salvar"), parent),
      m_catalogue(catalogue), m_row(row), m_new(row.isEmpty())
{
    setObjectName(QStringLiteral("titleEditor"));
    // The dialog deletes itself when closed, so a pointer returned from `TitlesView::openEditor`
    // must not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);

    auto *sides = new QWidget(this);
    auto *sideRow = new QHBoxLayout(sides);
    sideRow->setContentsMargins(0, 0, 0, 0);
    m_receive = new QPushButton(QStringLiteral("Receber (+)"), sides);
    m_receive->setObjectName(QStringLiteral("titleSideC"));
    m_pay = new QPushButton(QStringLiteral("Pagar (-)"), sides);
    m_pay->setObjectName(QStringLiteral("titleSideD"));
    // A `QButtonGroup` is exclusive by default, so only one side can stay checked. `setSide` also
    // sets both buttons, so the state is right even when it is called from code.
    auto *group = new QButtonGroup(sides);
    for (QPushButton *b : {m_receive, m_pay}) {
        b->setCheckable(true);
        group->addButton(b);
        sideRow->addWidget(b);
    }
    sideRow->addStretch();
    connect(m_receive, &QPushButton::clicked, this, [this] { setSide(QStringLiteral("C")); });
    connect(m_pay, &QPushButton::clicked, this, [this] { setSide(QStringLiteral("D")); });
    addField({}, sides);

    m_party = new PartyField(QStringLiteral("Nome do favorecido"), this);
    addField(QStringLiteral("Favorecido *"), m_party);

    auto *dates = new QWidget(this);
    auto *dateRow = new QHBoxLayout(dates);
    dateRow->setContentsMargins(0, 0, 0, 0);
    m_issued = new DateField(dates);
    m_issued->setObjectName(QStringLiteral("titleIssued"));
    m_due = new DateField(dates);
    m_due->setObjectName(QStringLiteral("titleDue"));
    dateRow->addWidget(plainLabel(QStringLiteral("Data Emissão *"), dates));
    dateRow->addWidget(m_issued, 1);
    dateRow->addWidget(plainLabel(QStringLiteral("Data Vencimento *"), dates));
    dateRow->addWidget(m_due, 1);
    addField({}, dates);

    m_value = new QLineEdit(this);
    m_value->setObjectName(QStringLiteral("titleValue"));
    m_value->setPlaceholderText(QStringLiteral("0,00"));
    addField(QStringLiteral("Valor da Parcela *"), m_value);
    // The instalment count and its note are created only for new titles. When editing,
    // `m_instalments` and `m_note` stay null, which `record`, `note` and `refreshNote` all rely
    // on.
    if (m_new) {
        m_instalments = new QLineEdit(QStringLiteral("1"), this);
        m_instalments->setObjectName(QStringLiteral("titleInstalments"));
        addField(QStringLiteral("Parcelas"), m_instalments);
        m_note = plainLabel({}, this, QStringLiteral("titleNote"));
        m_note->setWordWrap(true);
        m_note->setProperty("tone", QStringLiteral("info"));
        m_note->hide();
        body()->addWidget(m_note);
        // Both the count and the value feed the note, so editing either one rebuilds it.
        connect(m_instalments, &QLineEdit::textChanged, this, &TitleEditor::refreshNote);
        connect(m_value, &QLineEdit::textChanged, this, &TitleEditor::refreshNote);
    }

    m_history = historySelect(m_catalogue, this, QStringLiteral("titleHistory"));
    addField(QStringLiteral("Histórico Padrão *"), m_history);
    m_form = formSelect(m_catalogue, this, QStringLiteral("titleForm"));
    addField(QStringLiteral("Forma de Pagamento *"), m_form);
    m_account = accountSelect(accounts, this, QStringLiteral("titleAccount"));
    addField(QStringLiteral("Conta Caixa / Banco *"), m_account);
    m_document = new QLineEdit(this);
    m_document->setObjectName(QStringLiteral("titleDocument"));
    m_document->setPlaceholderText(QStringLiteral("Opcional"));
    addField(QStringLiteral("Nº Documento"), m_document);
    m_complement = new QLineEdit(this);
    m_complement->setObjectName(QStringLiteral("titleComplement"));
    m_complement->setPlaceholderText(QStringLiteral("Opcional"));
    addField(QStringLiteral("Histórico"), m_complement);

    // The record: a new one starts on the view's side, today, nothing chosen.
    setSide(m_new ? side : (json::text(row, "tiplnc") == u"C" ? QStringLiteral("C") : QStringLiteral("D")));
    // A new title always starts with party kind "C". An edited one keeps its stored `tipfav`, code
    // and name.
    m_party->setValues(m_new ? QStringLiteral("C") : json::text(row, "tipfav"),
                       static_cast<qint64>(fmt::number(row.value(u"idfav"))), json::text(row, "nomefav"));
    m_issued->setIso(dateOrToday(row, "dtaemiss"));
    m_due->setIso(dateOrToday(row, "dtavnc"));
    m_value->setText(amountText(fmt::number(row.value(u"vlr"))));
    m_history->setValue(static_cast<qint64>(fmt::number(row.value(u"idhistp"))));
    m_form->setValue(static_cast<qint64>(fmt::number(row.value(u"idtipdoc"))));
    m_account->setValue(static_cast<qint64>(fmt::number(row.value(u"idcnt"))));
    m_document->setText(json::text(row, "ndoc"));
    m_complement->setText(json::text(row, "histcmp"));
    // Runs only after every field has been filled, so the loaded values, not the blank widgets,
    // are the starting state.
    markClean();
    // New titles share one draft key. Edits are keyed by the record's `id`, so each record keeps
    // its own draft.
    keepDraft(m_new ? FormDraft::kNewRecord : FormDraft::recordOf(m_row.value(u"id")));
    // Submitting does not send anything directly; it goes through `save`, which validates first.
    connect(this, &FormDialog::submitted, this, &TitleEditor::save);
}

// Any value other than "C" counts as pay. Both buttons get their checked state and tone, and the
// side that is not chosen has its tone cleared.
void TitleEditor::setSide(const QString &side)
{
    m_side = side;
    m_receive->setChecked(side == u"C");
    m_pay->setChecked(side != u"C");
    setStyleProperty(m_receive, "tone", side == u"C" ? QStringLiteral("success") : QString());
    setStyleProperty(m_pay, "tone", side != u"C" ? QStringLiteral("danger") : QString());
}

QJsonObject TitleEditor::record() const
{
    // An edited title has no count field, so it is treated as a single instalment.
    const qint64 instalments = m_instalments ? typedInteger(m_instalments->text(), 1) : 1;
    QJsonObject r{{QStringLiteral("tiplnc"), m_side},
                  {QStringLiteral("tipfav"), m_party->kind()},
                  {QStringLiteral("idfav"), m_party->code()},
                  {QStringLiteral("nomefav"), m_party->name()},
                  {QStringLiteral("idhistp"), m_history->value().toInteger()},
                  {QStringLiteral("idtipdoc"), m_form->value().toInteger()},
                  {QStringLiteral("idcnt"), m_account->value().toInteger()},
                  {QStringLiteral("dtaemiss"), m_issued->iso()},
                  {QStringLiteral("dtavnc"), m_due->iso()},
                  {QStringLiteral("vlr"), typedAmount(m_value->text())},
                  {QStringLiteral("parcelas"), m_new ? instalments : 1},
                  {QStringLiteral("ndoc"), m_document->text()},
                  {QStringLiteral("histcmp"), m_complement->text()},
                  {QStringLiteral("obs"), json::text(m_row, "obs")}};
    // Only edits carry the `id`, which marks which record `previsaoAlterar` changes. `obs` is
    // copied from the original row because no field edits it.
    if (!m_new)
        r.insert(QStringLiteral("id"), m_row.value(u"id"));
    return r;
}

QString TitleEditor::note() const
{
    // An empty result means either that this is an edited title (no note label) or that the note
    // is hidden because the count is 1 or less.
    return m_note && m_note->isVisible() ? m_note->text() : QString();
}

void TitleEditor::refreshNote()
{
    if (!m_note)
        return;
    // The note shows only for more than one instalment. For example, a count of 3 and a value of
    // 100 shows 3 instalments of the money text for 100, with a total of 300.
    const qint64 n = typedInteger(m_instalments->text(), 1);
    const double value = typedAmount(m_value->text());
    const bool shown = n > 1;
    m_note->setText(shown ? QStringLiteral("Serão geradas %1 parcelas de %2 com vencimentos mensais. Total: %3")
                                .arg(n)
                                .arg(fmt::money(value), fmt::money(value * static_cast<double>(n)))
                          : QString());
    m_note->setVisible(shown);
}

// Checks run in a fixed order and only the first failure is reported, so a missing party hides a
// zero value until the party is filled in.
void TitleEditor::save()
{
    const QJsonObject r = record();
    QString problem;
    if (r.value(u"idfav").toInteger() == 0)
        problem = QStringLiteral("Informe o favorecido");
    else if (r.value(u"idhistp").toInteger() == 0)
        problem = QStringLiteral("Informe o histórico padrão");
    else if (r.value(u"idtipdoc").toInteger() == 0)
        problem = QStringLiteral("Informe a forma de pagamento");
    else if (r.value(u"idcnt").toInteger() == 0)
        problem = QStringLiteral("Informe a conta caixa/banco");
    else if (!(r.value(u"vlr").toDouble() > 0))
        problem = QStringLiteral("Valor deve ser maior que zero");
    else if (m_new && (r.value(u"parcelas").toInteger() < 1 || r.value(u"parcelas").toInteger() > 60))
        problem = QStringLiteral("Parcelas deve ser de 1 a 60");
    if (!problem.isEmpty()) {
        setError(problem);
        return;
    }
    // The `saved` signal fires only in the success callback. `TitlesView` uses it to show a toast
    // and reload the current page.
    FormDialog::save(m_new ? m_catalogue.previsaoNovo(r) : m_catalogue.previsaoAlterar(r), QStringLiteral("Salvando…"),
                     QStringLiteral("Erro ao salvar"), [this](const ServerAnswer &) { Q_EMIT saved(); });
}

} // namespace orvala::finance

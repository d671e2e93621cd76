/*
 * Builds the "Novo Documento" form inside FormDialog: two checkable buttons that act as an
 * entry/exit toggle, a location select filled from the given array, and optional number and
 * history edits. Submitting runs create, which refuses without a location and otherwise sends
 * params() through estoqueDocCriar via FormDialog::save. The outcome reaches the owner through
 * created, refused and busyChanged, so a view can mirror the dialog's state.
 */
#include "ui/inventory/newdocumentdialog.h"

#include "ui/shell/widgets/formatters.h"
#include "ui/shell/widgets/formdraft.h"
#include "ui/shell/widgets/lookupselect.h"
#include "ui/shell/widgets/serveranswer.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace orvala::inventory {

NewDocumentDialog::NewDocumentDialog(CommandCatalogue &catalogue, const QJsonArray &locations, QWidget *parent)
    : FormDialog(QStringLiteral("Novo Documento"), {}, QStringLiteral("Criar"), parent), m_catalogue(catalogue)
{
    setObjectName(QStringLiteral("newDocumentDialog"));
    auto *typeRow = new QWidget(this);
    auto *typeLayout = new QHBoxLayout(typeRow);
    typeLayout->setContentsMargins(0, 0, 0, 0);
    m_entryButton = new QPushButton(QStringLiteral("↓ Entrada"), typeRow);
    m_entryButton->setObjectName(QStringLiteral("documentEntry"));
    m_entryButton->setProperty("tone", QStringLiteral("success"));
    m_exitButton = new QPushButton(QStringLiteral("↑ Saída"), typeRow);
    m_exitButton->setObjectName(QStringLiteral("documentExit"));
    m_exitButton->setProperty("tone", QStringLiteral("danger"));
    // The buttons are not exclusive by themselves: clicking the one already checked unchecks it,
    // and its clicked handler calls setEntry, which checks it again and keeps exactly one checked.
    for (QPushButton *b : {m_entryButton, m_exitButton}) {
        b->setCheckable(true);
        typeLayout->addWidget(b, 1);
    }
    addField(QStringLiteral("Tipo"), typeRow);

    LookupSelect::Options options;
    options.noneLabel = QStringLiteral("— Selecione —");
    m_location = new LookupSelect(options, this);
    m_location->setObjectName(QStringLiteral("documentLocation"));
    m_location->setOptions(locations);
    addField(QStringLiteral("Local de Estoque"), m_location);
    m_number = new QLineEdit(this);
    m_number->setObjectName(QStringLiteral("documentNumber"));
    m_number->setPlaceholderText(QStringLiteral("Ex: NF-001"));
    m_number->setMaxLength(30);
    addField(QStringLiteral("Nº Documento (opcional)"), m_number);
    m_history = new QLineEdit(this);
    m_history->setObjectName(QStringLiteral("documentHistory"));
    m_history->setPlaceholderText(QStringLiteral("Observação"));
    m_history->setMaxLength(200);
    addField(QStringLiteral("Histórico (opcional)"), m_history);

    connect(m_entryButton, &QPushButton::clicked, this, [this] { setEntry(true); });
    connect(m_exitButton, &QPushButton::clicked, this, [this] { setEntry(false); });
    keepDraft(FormDraft::kNewRecord);
    connect(this, &FormDialog::submitted, this, &NewDocumentDialog::create);
    setEntry(true);
    // Runs after setEntry(true), so the checked entry button is part of the state markClean
    // records as the starting point.
    markClean();
}

void NewDocumentDialog::setEntry(bool entry)
{
    m_entry = entry;
    m_entryButton->setChecked(entry);
    m_exitButton->setChecked(!entry);
}

QJsonObject NewDocumentDialog::params() const
{
    // staentsda is "E" for an entry and "S" for an exit; the location value goes as the select
    // holds it, and an empty number or history is sent as an empty string.
    return QJsonObject{{QStringLiteral("staentsda"), m_entry ? QStringLiteral("E") : QStringLiteral("S")},
                       {QStringLiteral("codlcstq"), m_location->value()},
                       {QStringLiteral("cmphist"), m_history->text()},
                       {QStringLiteral("numdoc"), m_number->text()}};
}

void NewDocumentDialog::create()
{
    // Any location value that fmt::number turns into 0 counts as none chosen; the message goes
    // both to the dialog and out through refused, and no request is made.
    if (fmt::number(m_location->value()) == 0) {
        const QString error = QStringLiteral("Selecione o local de estoque");
        setError(error);
        Q_EMIT refused(error);
        return;
    }
    // Clears an earlier refusal before the request starts.
    setError({});
    Q_EMIT busyChanged(true);
    // In both outcomes busyChanged(false) is emitted before created or refused, so a listener sees
    // the form idle before it reacts to the result.
    save(
        m_catalogue.estoqueDocCriar(params()), {}, QStringLiteral("Erro"),
        [this](const ServerAnswer &) {
            Q_EMIT busyChanged(false);
            Q_EMIT created();
        },
        [this](const ServerAnswer &answer) {
            Q_EMIT busyChanged(false);
            Q_EMIT refused(answer.errorText());
        });
}

} // namespace orvala::inventory

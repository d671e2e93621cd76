/*
 * Shows the tax rules as a paged, searchable list and routes its actions. Opening a row, its edit
 * icon or "Nova Tributação" goes through openEditor, which keeps at most one editor open. The
 * editor's submitted signal reaches save, which reads the form, sends it with tribAlterar or
 * tribNovo depending on whether the editor holds an id, and reloads the list afterwards. Deleting
 * goes through remove, which keeps pending rule ids in m_deleting so the row's delete action shows
 * as busy and a repeated click on the same row is ignored until the server answers.
 */
#include "ui/inventory/producttaxview.h"

#include "ui/inventory/producttaxeditor.h"
#include "ui/inventory/producttaxtexts.h"
#include "ui/services/commandcatalogue.h"
#include "ui/services/whenready.h"
#include "ui/shell/widgets/formatters.h"
#include "ui/shell/widgets/jsontext.h"
#include "ui/shell/widgets/listcolumns.h"
#include "ui/shell/widgets/pagedlist.h"
#include "ui/shell/widgets/serveranswer.h"
#include "ui/shell/widgets/taxrule.h"
#include "ui/shell/widgets/toasthost.h"

#include <QVBoxLayout>

namespace orvala::inventory {

ProductTaxView::ProductTaxView(CommandCatalogue &catalogue, ToastHost *toasts, QWidget *parent)
    : QWidget(parent), m_catalogue(catalogue), m_toasts(toasts)
{
    setObjectName(QStringLiteral("productTaxView"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);

    ListSpec spec;
    spec.title = QStringLiteral("Tributações");
    spec.noneText = QStringLiteral("Nenhuma tributação");
    spec.emptyText = QStringLiteral("Nenhuma tributação cadastrada");
    spec.errorFallback = QStringLiteral("Erro ao carregar tributações");
    spec.fetch = [](CommandCatalogue &c, const QJsonObject &params) { return c.tribListar(params); };
    spec.rowsField = QStringLiteral("items");
    spec.paging = ListSpec::Paging::PageLimit;
    spec.pageSize = kPageSize;
    spec.search = ListSpec::Search::Trimmed;
    spec.searchOnKeystroke = true;
    spec.searchPlaceholder = QStringLiteral("Nome da tributação… (Enter)");
    spec.idField = QStringLiteral("id");
    spec.placeholderRows = 4;
    spec.summary = [](int total) { return QStringLiteral("%1 cadastrada(s)").arg(fmt::count(total)); };
    JsonColumn cfop = col::code(QStringLiteral("CFOP"), QStringLiteral("cfop"));
    // The CFOP is formatted by taxrule::cfopText, and an empty result shows as a dash.
    cfop.format = [](const QJsonObject &row) { return json::orDash(taxrule::cfopText(row.value(u"cfop"))); };
    JsonColumn cst = col::code(QStringLiteral("CST ICMS"), QStringLiteral("tribicms"));
    cst.format = [](const QJsonObject &row) { return json::textOrDash(row, "tribicms"); };
    JsonColumn icms = col::number(QStringLiteral("ICMS%"), QStringLiteral("icms"));
    // A rate of zero or below shows a dash instead of "0%"; a rate of 18 shows as
    // taxrule::numberText(18) followed by %.
    icms.format = [](const QJsonObject &row) -> QString {
        const double rate = fmt::number(row.value(u"icms"));
        return rate > 0 ? taxrule::numberText(rate) + u'%' : QStringLiteral("—");
    };
    JsonColumn products = col::count(QStringLiteral("Prods."), QStringLiteral("total_produtos"));
    products.format = [](const QJsonObject &row) { return fmt::count(fmt::number(row.value(u"total_produtos"))); };
    spec.columns = {col::name(QStringLiteral("Nome"), QStringLiteral("nome")),
                    col::status(QStringLiteral("Regime"), QStringLiteral("regime"), taxtexts::regimeCodes()),
                    cfop,
                    cst,
                    icms,
                    products,
                    col::actions()};
    RowAction edit{QStringLiteral("edit"), QStringLiteral("edit"), QStringLiteral("Editar")};
    edit.opens = true;
    edit.run = [this](const QJsonObject &row) { openEditor(row.value(u"id")); };
    RowAction remove{QStringLiteral("delete"), QStringLiteral("trash"), QStringLiteral("Excluir"), Tone::Danger};
    remove.deletes = true;
    remove.confirmation = [](const QJsonObject &row) {
        return QStringLiteral("Excluir a tributação \"%1\"?").arg(json::text(row, "nome"));
    };
    remove.run = [this](const QJsonObject &row) { this->remove(row); };
    // A row counts as busy while its id, as text, is in m_deleting; remove() adds the id and the
    // reply removes it.
    remove.busy = [this](const QJsonObject &row) { return m_deleting.contains(json::text(row.value(u"id"))); };
    spec.rowActions = {edit, remove};
    // Opening a row does the same as its edit action.
    spec.open = [this](const QJsonObject &row) { openEditor(row.value(u"id")); };
    spec.actionText = QStringLiteral("Nova Tributação");
    spec.action = [this] { openEditor(); };

    m_list = new PagedList(m_catalogue, std::move(spec), this);
    m_list->setObjectName(QStringLiteral("productTaxList"));
    layout->addWidget(m_list, 1);
    m_list->reload();
}

void ProductTaxView::openEditor(const QJsonValue &id)
{
    // Only one editor exists at a time: a second request, even for another rule, just brings the
    // open editor to the front and drops the new id.
    if (m_editor) {
        m_editor->raise();
        m_editor->activateWindow();
        return;
    }
    auto *editor = new ProductTaxEditor(m_catalogue, id, this);
    // Closing deletes the dialog, and m_editor, a QPointer, then reads null, so the next
    // openEditor call builds a fresh editor.
    editor->setAttribute(Qt::WA_DeleteOnClose);
    m_editor = editor;
    connect(editor, &FormDialog::submitted, this, &ProductTaxView::save);
    editor->open();
}

void ProductTaxView::save()
{
    ProductTaxEditor *editor = m_editor;
    // Nothing is sent while a save is already running, or when the existing rule failed to load,
    // so a form that never received the rule is not saved over it.
    if (!editor || editor->isBusy() || editor->loadFailed())
        return;
    // Clears the previous error before the form is checked again.
    editor->setError({});
    QJsonObject values;
    // readValues marks the offending field itself, so nothing more needs to be shown here.
    if (!editor->readValues(values))
        return;
    const bool editing = editor->isEditing();
    // An existing rule is sent with its id among the values and goes to tribAlterar; a new rule
    // has no id and goes to tribNovo.
    if (editing)
        values.insert(QStringLiteral("id"), editor->ruleId());
    CommandCatalogue::Reply reply = editing ? m_catalogue.tribAlterar(values) : m_catalogue.tribNovo(values);
    // The editor runs the reply, showing "Salvando..." meanwhile and "Erro ao salvar" when it
    // fails; the callback toasts and reloads the list so the saved rule appears.
    editor->save(std::move(reply), QStringLiteral("Salvando..."), QStringLiteral("Erro ao salvar"),
                 [this, editing](const ServerAnswer &) {
                     if (m_toasts)
                         m_toasts->success(editing ? QStringLiteral("Tributação atualizada!")
                                                   : QStringLiteral("Tributação cadastrada!"));
                     m_list->reload();
                 });
}

void ProductTaxView::remove(const QJsonObject &row)
{
    // The id is keyed as text, the same way the busy check turns the row's id into text, so the
    // two keys match.
    const QJsonValue id = row.value(u"id");
    const QString key = json::text(id);
    // A second delete of a rule whose first delete is still pending is ignored.
    if (m_deleting.contains(key))
        return;
    m_deleting.insert(key);
    // Repaints the row actions so the delete icon turns busy at once.
    m_list->refreshRowActions();
    whenReady(this, m_catalogue.tribExcluir(id), [this, key](const Result<QJsonValue> &r) {
        // The id leaves m_deleting before the outcome is checked, so the icon stops spinning on
        // success and on failure alike.
        m_deleting.remove(key);
        m_list->refreshRowActions();
        const ServerAnswer answer = ServerAnswer::from(r, QStringLiteral("Erro"));
        if (answer.ok()) {
            m_list->reload();
            return;
        }
        // When answer.failed() the text is "Erro ao excluir"; otherwise the server's errorText is
        // shown, or "Erro" when that is empty.
        const QString text = answer.failed()
                                 ? QStringLiteral("Erro ao excluir")
                                 : (answer.errorText().isEmpty() ? QStringLiteral("Erro") : answer.errorText());
        // Without a toast host, the error is shown on the list itself.
        if (m_toasts)
            m_toasts->error(text);
        else
            m_list->showError(text);
    });
}

} // namespace orvala::inventory

/*
 * Builds the tax screen: a title, then a tab widget whose first tab is a PagedList of tax rules
 * and whose other tabs are ReferenceTable code tables, one per entry of fiscalCodeTables(). The
 * list's edit and new actions open a single TaxRuleEditor, and its submitted signal drives save(),
 * which sends tribNovo or tribAlterar and reloads the list on success. Deletion goes through
 * remove(), which keeps the ids in flight in m_deleting so the row's delete action shows busy. The
 * lookups the editor needs are requested once from the constructor and kept in m_lookups, which
 * each editor opened later is given.
 */
#include "ui/sales/taxrulesview.h"

#include "ui/sales/fiscalcodetables.h"
#include "ui/sales/taxtexts.h"
#include "ui/services/commandcatalogue.h"
#include "ui/services/whenready.h"
#include "ui/shell/widgets/formatters.h"
#include "ui/shell/widgets/jsontext.h"
#include "ui/shell/widgets/labels.h"
#include "ui/shell/widgets/listcolumns.h"
#include "ui/shell/widgets/pagedlist.h"
#include "ui/shell/widgets/referencetable.h"
#include "ui/shell/widgets/serveranswer.h"
#include "ui/shell/widgets/taxrule.h"
#include "ui/shell/widgets/toasthost.h"

#include <QTabWidget>
#include <QVBoxLayout>

#include <memory>

namespace orvala::sales {

namespace {

// Text form of a rule id, used as the key of m_deleting so the guard in remove() and the busy
// check on the delete action compare the same key.
QString idKey(const QJsonValue &id)
{
    return json::text(id);
}

// "{icms}%" when above 0.
QString rateOrDash(const QJsonObject &row, const char *field)
{
    // The rate is read with fmt::number; 0 or less shows a dash, and 18, say, shows as
    // taxrule::numberText(18) followed by '%'.
    const double rate = fmt::number(row.value(QLatin1String(field)));
    return rate > 0 ? taxrule::numberText(rate) + u'%' : QStringLiteral("—");
}

} // namespace

TaxRulesView::TaxRulesView(CommandCatalogue &catalogue, ToastHost *toasts, QWidget *parent)
    : QWidget(parent), m_catalogue(catalogue), m_toasts(toasts)
{
    setObjectName(QStringLiteral("taxRulesView"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    QLabel *title = plainLabel(QStringLiteral("Tributação Fiscal"), "taxTitle", this);
    title->setProperty("textSize", QStringLiteral("subtitle"));
    layout->addWidget(title);
    layout->addWidget(plainLabel(
        QStringLiteral("Regras fiscais e tabelas auxiliares — CFOP, CST ICMS, CST IPI, CST PIS/COFINS, Origem."),
        "taxSubtitle", this, "secondary"));

    // The rule list is fetched whole in one request, with no pages, and its rows are taken from
    // the answer's items array and identified by their id field.
    ListSpec spec;
    spec.title = QStringLiteral("Tributações");
    spec.noneText = QStringLiteral("Nenhuma tributação");
    spec.emptyText = QStringLiteral("Nenhuma tributação cadastrada.");
    spec.errorFallback = QStringLiteral("Erro ao carregar");
    spec.fetch = [](CommandCatalogue &c, const QJsonObject &params) { return c.tribListar(params); };
    spec.rowsField = QStringLiteral("items");
    spec.paging = ListSpec::Paging::Unpaged;
    spec.search = ListSpec::Search::Trimmed;
    spec.searchOnKeystroke = true;
    spec.searchPlaceholder = QStringLiteral("Buscar...");
    spec.idField = QStringLiteral("id");
    JsonColumn natop = col::text(QStringLiteral("Nat. Operação"), QStringLiteral("natop"));
    natop.format = [](const QJsonObject &row) { return json::textOrDash(row, "natop"); };
    JsonColumn cfop = col::code(QStringLiteral("CFOP"), QStringLiteral("cfop"));
    cfop.format = [](const QJsonObject &row) { return json::orDash(taxrule::cfopText(row.value(u"cfop"))); };
    JsonColumn cst = col::code(QStringLiteral("CST ICMS"), QStringLiteral("tribicms"));
    cst.format = [](const QJsonObject &row) { return json::textOrDash(row, "tribicms"); };
    JsonColumn icms = col::number(QStringLiteral("ICMS %"), QStringLiteral("icms"));
    icms.format = [](const QJsonObject &row) { return rateOrDash(row, "icms"); };
    JsonColumn products = col::count(QStringLiteral("Produtos"), QStringLiteral("total_produtos"));
    products.format = [](const QJsonObject &row) {
        const QJsonValue v = row.value(u"total_produtos");
        // Only a JSON number is counted; a missing, null or text value shows a dash.
        return v.isDouble() ? fmt::count(v.toDouble()) : QStringLiteral("—");
    };
    spec.columns = {col::name(QStringLiteral("Nome"), QStringLiteral("nome")),
                    natop,
                    col::coded(QStringLiteral("Regime"), QStringLiteral("regime"), taxtexts::regimeCodes()),
                    cfop,
                    cst,
                    icms,
                    products,
                    col::actions()};
    // Editing opens the editor on the clicked row, and that row object is what the editor loads.
    RowAction edit{QStringLiteral("edit"), QStringLiteral("edit"), QStringLiteral("Editar")};
    edit.opens = true;
    edit.run = [this](const QJsonObject &row) { openEditor(row); };
    RowAction remove{QStringLiteral("delete"), QStringLiteral("trash"), QStringLiteral("Excluir"), Tone::Danger};
    remove.deletes = true;
    remove.confirmation = [](const QJsonObject &row) {
        return QStringLiteral("Excluir %1?\nEsta ação não pode ser desfeita.").arg(json::text(row, "nome"));
    };
    remove.run = [this](const QJsonObject &row) { this->remove(row); };
    // The delete action is shown busy while its id is in m_deleting; refreshRowActions() in
    // remove() makes the list ask again when the set changes.
    remove.busy = [this](const QJsonObject &row) { return m_deleting.contains(idKey(row.value(u"id"))); };
    spec.rowActions = {edit, remove};
    spec.actionText = QStringLiteral("Nova Tributação");
    // The header action opens the editor with an empty row, which the editor takes as a new rule.
    spec.action = [this] { openEditor(); };
    spec.exportable = false;

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("taxTabs"));
    m_rules = new PagedList(m_catalogue, std::move(spec));
    m_rules->setObjectName(QStringLiteral("taxRulesList"));
    m_tabs->addTab(m_rules, QStringLiteral("Tributações"));
    // Tabs 1 to n follow the order of fiscalCodeTables(); ids and labels are read at the same
    // index, so each must have at least as many entries as there are tables.
    const QList<ReferenceTableSpec> tables = fiscalCodeTables();
    const QStringList ids = fiscalCodeTableIds();
    const QStringList labels{QStringLiteral("CFOP"), QStringLiteral("CST ICMS"), QStringLiteral("CST IPI"),
                             QStringLiteral("CST PIS/COFINS"), QStringLiteral("Origem Produto")};
    for (int i = 0; i < tables.size(); ++i) {
        auto *table = new ReferenceTable(m_catalogue, tables.at(i), m_toasts);
        table->setObjectName(ids.at(i) + QStringLiteral("Table"));
        m_codeTables.append(table);
        m_tabs->addTab(table, labels.at(i));
    }
    layout->addWidget(m_tabs, 1);

    // The rules load now; a code table when its tab is first chosen (its
    // first showing), and again on every later visit.
    m_seen.insert(0);
    m_rules->reload();
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int tab) {
        // Tab 0 is marked seen up front because the rules were just loaded; for any other tab the
        // first change only records it, and only a return visit reloads.
        const bool seen = m_seen.contains(tab);
        m_seen.insert(tab);
        if (!seen)
            return;
        // Tab indices are one ahead of m_codeTables because tab 0 is the rule list.
        if (tab == 0)
            m_rules->reload();
        else
            m_codeTables.at(tab - 1)->reload();
    });
    // An editor opened before these answers arrive is given m_lookups as it stands at that moment.
    loadLookups();
}

void TaxRulesView::loadLookups()
{
    // Four answers gathered; all kept only when all four succeed.
    struct Gather
    {
        // One slot per request, at the same index as in replies below, so the answers may arrive
        // in any order.
        QList<QJsonArray> lists{4};
        int answered = 0;
        bool failed = false;
    };
    // Shared by the four callbacks so the tally lives on after this call returns, until the last
    // answer.
    auto gather = std::make_shared<Gather>();
    const QList<CommandCatalogue::Reply> replies{m_catalogue.csticmsListar(), m_catalogue.cstipiListar(),
                                                 m_catalogue.cstpiscofinsListar(), m_catalogue.origemprdListar()};
    for (int i = 0; i < replies.size(); ++i) {
        whenReady(this, replies.at(i), [this, gather, i](const Result<QJsonValue> &r) {
            const ServerAnswer answer = ServerAnswer::from(r, {});
            if (answer.ok())
                gather->lists[i] = answer.list(QStringLiteral("items"));
            else
                gather->failed = true;
            // Only the fourth answer goes on; if any failed, m_lookups keeps the lists it had,
            // which at construction are empty.
            if (++gather->answered < 4)
                return;
            if (!gather->failed) {
                m_lookups.csticms = gather->lists.at(0);
                m_lookups.cstipi = gather->lists.at(1);
                m_lookups.cstpiscofins = gather->lists.at(2);
                m_lookups.origemprd = gather->lists.at(3);
            }
            // CFOP is requested only after all four have answered, whether or not they failed, and
            // its list is kept only on success.
            whenReady(this, m_catalogue.cfopListar(), [this](const Result<QJsonValue> &c) {
                const ServerAnswer cfop = ServerAnswer::from(c, {});
                if (cfop.ok())
                    m_lookups.cfop = cfop.list(QStringLiteral("items"));
            });
        });
    }
}

void TaxRulesView::openEditor(const QJsonObject &row)
{
    if (m_editor) { // one editor at a time
        m_editor->raise();
        m_editor->activateWindow();
        return;
    }
    auto *editor = new TaxRuleEditor(m_lookups, row, this);
    // m_editor is a QPointer and the editor deletes itself on close, so the pointer turns null
    // once it is closed and the guard above lets a new one open.
    editor->setAttribute(Qt::WA_DeleteOnClose);
    m_editor = editor;
    connect(editor, &FormDialog::submitted, this, &TaxRulesView::save);
    editor->open();
}

void TaxRulesView::save()
{
    TaxRuleEditor *editor = m_editor;
    // A submit is ignored when no editor is open or the editor reports a save already under way.
    if (!editor || editor->isBusy())
        return;
    // Earlier errors are cleared before the check, so only this attempt's messages show.
    editor->setError({});
    editor->clearFieldErrors();
    QJsonObject values = editor->values();
    // Only the name is checked here; a name made only of spaces counts as empty.
    if (values.value(u"nome").toString().trimmed().isEmpty()) {
        const QString text = QStringLiteral("Nome é obrigatório");
        editor->setFieldError(editor->editor(QStringLiteral("nome")), text);
        if (m_toasts)
            m_toasts->error(text);
        return;
    }
    const bool editing = editor->isEditing();
    // values() leaves out id, so it is added only for an update; a new rule is sent without one.
    if (editing)
        values.insert(QStringLiteral("id"), editor->ruleId());
    CommandCatalogue::Reply reply = editing ? m_catalogue.tribAlterar(values) : m_catalogue.tribNovo(values);
    editor->save(
        std::move(reply), QStringLiteral("Salvando..."), QStringLiteral("Erro ao salvar"),
        [this, editing](const ServerAnswer &) {
            if (m_toasts)
                m_toasts->success(editing ? QStringLiteral("Tributação atualizada!")
                                          : QStringLiteral("Tributação cadastrada!"));
            m_rules->reload();
        },
        [this, editor](const ServerAnswer &) {
            if (m_toasts)
                m_toasts->error(editor->errorText());
        });
}

void TaxRulesView::remove(const QJsonObject &row)
{
    const QJsonValue id = row.value(u"id");
    const QString key = idKey(id);
    // A second delete of the same id while the first is pending is ignored.
    if (m_deleting.contains(key))
        return;
    m_deleting.insert(key);
    // Redraws the row actions so the busy state from m_deleting shows at once.
    m_rules->refreshRowActions();
    whenReady(this, m_catalogue.tribExcluir(id), [this, key](const Result<QJsonValue> &r) {
        // The key is released before the outcome is judged, so the row can be deleted again after
        // a failure.
        m_deleting.remove(key);
        m_rules->refreshRowActions();
        const ServerAnswer answer = ServerAnswer::from(r, QStringLiteral("Erro ao excluir"));
        if (answer.ok()) {
            if (m_toasts)
                m_toasts->success(QStringLiteral("Tributação excluída!"));
            m_rules->reload();
            return;
        }
        // Falls back to the generic text when the answer gives none; without a toast host the
        // error shows in the list itself.
        const QString text = answer.errorText().isEmpty() ? QStringLiteral("Erro ao excluir") : answer.errorText();
        if (m_toasts)
            m_toasts->error(text);
        else
            m_rules->showError(text);
    });
}

} // namespace orvala::sales

/*
 * Builds the ReferenceTableSpec of each fiscal code tab from one shared template. A TableTexts
 * holds a table's code field and its labels. spec turns it into columns, search, client filter,
 * form fields and the delete question. fiscalCodeTables then patches each result with its own
 * CommandCatalogue calls and with any field that differs from the template. The returned list must
 * keep the order given by fiscalCodeTableIds.
 */
#include "ui/sales/fiscalcodetables.h"

#include "ui/shell/widgets/jsontext.h"
#include "ui/shell/widgets/listcolumns.h"

namespace orvala::sales {

namespace {

// Filled positionally by brace initialisation in fiscalCodeTables, so adding or moving a member
// shifts the meaning of every literal after it. codeField is read as Latin-1 and the other texts
// as UTF-8.
struct TableTexts
{
    const char *codeField;
    const char *codeHeader;
    const char *newText;
    const char *emptyText;
    const char *codeLabel;
    const char *codePlaceholder;
    const char *namePlaceholder;
    const char *createTitle;
    const char *editTitle;
    const char *rowName; // "CFOP %1"
    const char *saved;
    const char *updated;
    const char *deleted;
    const char *title;
};

// A row stays when its code contains the search as typed, or its
// description contains it ignoring case.
bool matches(const QJsonObject &row, const QString &codeField, const QString &search)
{
    // The code is compared case-sensitively and the name is lowercased on both sides. An empty
    // search matches every row, because contains of an empty string is true.
    return json::text(row.value(codeField)).contains(search)
           || json::text(row, "nome").toLower().contains(search.toLower());
}

ReferenceTableSpec spec(const TableTexts &t)
{
    ReferenceTableSpec s;
    // The field name is copied into a QString so that the filter and confirmation lambdas below
    // can capture it by value. Those lambdas outlive `t`, whose char pointers are not captured.
    const QString codeField = QLatin1String(t.codeField);
    s.title = QString::fromUtf8(t.title);
    // The no-rows text and the no-match text are the same emptyText.
    s.noneText = QString::fromUtf8(t.emptyText);
    s.emptyText = QString::fromUtf8(t.emptyText);
    s.errorFallback = QStringLiteral("Erro ao carregar");
    JsonColumn code = col::code(QStringLiteral("Código"), codeField);
    s.columns = {code, col::name(QStringLiteral("Descrição"), QStringLiteral("nome"))};
    s.search = ListSpec::Search::Trimmed;
    s.searchOnKeystroke = true;
    s.searchPlaceholder = QStringLiteral("Buscar...");
    s.clientFilter = [codeField](const QJsonObject &row, const QString &search) {
        return matches(row, codeField, search);
    };
    s.newText = QString::fromUtf8(t.newText);
    s.createTitle = QString::fromUtf8(t.createTitle);
    s.editTitle = QString::fromUtf8(t.editTitle);
    s.savedText = QString::fromUtf8(t.saved);
    s.updatedText = QString::fromUtf8(t.updated);
    s.deletedText = QString::fromUtf8(t.deleted);
    s.saveFallback = QStringLiteral("Erro ao salvar");
    s.deleteFallback = QStringLiteral("Erro ao excluir");
    s.requiredText = QStringLiteral("Preencha código e nome");
    const QString rowName = QString::fromUtf8(t.rowName);
    // rowName holds a %1 that is filled with the row's code and then nested in the question. For
    // CFOP with codop 5102 it reads "Excluir CFOP 5102?" followed by the warning line.
    s.confirmation = [rowName, codeField](const QJsonObject &row) {
        return QStringLiteral("Excluir %1?\nEsta ação não pode ser desfeita.")
            .arg(rowName.arg(json::text(row.value(codeField))));
    };
    // fields[0] is this code input and fields[1] is the description. The patches in
    // fiscalCodeTables reach them by these indexes, so the order matters.
    ReferenceField codeInput = ReferenceField::text(codeField, QString::fromUtf8(t.codeLabel), true, 10);
    codeInput.placeholder = QString::fromUtf8(t.codePlaceholder);
    ReferenceField name = ReferenceField::text(QStringLiteral("nome"), QStringLiteral("Descrição"), true, 300);
    name.placeholder = QString::fromUtf8(t.namePlaceholder);
    s.fields = {codeInput, name};
    return s;
}

} // namespace

QStringList fiscalCodeTableIds()
{
    // The ids are in the same order as the list that fiscalCodeTables returns.
    return {QStringLiteral("cfop"), QStringLiteral("csticms"), QStringLiteral("cstipi"), QStringLiteral("cstpiscofins"),
            QStringLiteral("origemprd")};
}

QList<ReferenceTableSpec> fiscalCodeTables()
{
    // spec builds a text code input, which is replaced here by a number field. The placeholder
    // spec gave it goes with the old field, so it is set again below.
    ReferenceTableSpec cfop = spec({"codop", "Código", "Novo CFOP", "Nenhum CFOP cadastrado.", "Código CFOP",
                                    "Ex: 5102", "Ex: Venda de mercadoria adquirida...", "Novo CFOP", "Editar CFOP",
                                    "CFOP %1", "CFOP cadastrado!", "CFOP atualizado!", "CFOP excluído!", "CFOP"});
    // A non-zero whole number.
    cfop.fields[0] = ReferenceField::number(QStringLiteral("codop"), QStringLiteral("Código CFOP"), true, 0);
    cfop.fields[0].placeholder = QStringLiteral("Ex: 5102");
    cfop.fields[0].nonZero = true;
    // Only the busca text of the request params reaches the server call; every other param is
    // dropped.
    cfop.list = [](CommandCatalogue &c, const QJsonObject &p) { return c.cfopListar(p.value(u"busca").toString()); };
    cfop.create = [](CommandCatalogue &c, const QJsonObject &v) {
        return c.cfopNovo(v.value(u"codop"), v.value(u"nome"));
    };
    cfop.edit = [](CommandCatalogue &c, const QJsonValue &id, const QJsonObject &v) {
        return c.cfopAlterar(id, v.value(u"codop"), v.value(u"nome"));
    };
    cfop.remove = [](CommandCatalogue &c, const QJsonValue &id) { return c.cfopExcluir(id); };

    ReferenceTableSpec icms =
        spec({"codtrib", "Código", "Novo CST ICMS", "Nenhum CST ICMS cadastrado.", "Código CST",
              "Ex: 00, 10, 40, 400...", "Tributada integralmente...", "Novo CST ICMS", "Editar CST ICMS", "CST %1",
              "CST ICMS cadastrado!", "CST ICMS atualizado!", "CST ICMS excluído!", "CST ICMS"});
    icms.list = [](CommandCatalogue &c, const QJsonObject &p) { return c.csticmsListar(p.value(u"busca").toString()); };
    icms.create = [](CommandCatalogue &c, const QJsonObject &v) {
        return c.csticmsNovo(v.value(u"codtrib"), v.value(u"nome"));
    };
    icms.edit = [](CommandCatalogue &c, const QJsonValue &id, const QJsonObject &v) {
        return c.csticmsAlterar(id, v.value(u"codtrib"), v.value(u"nome"));
    };
    icms.remove = [](CommandCatalogue &c, const QJsonValue &id) { return c.csticmsExcluir(id); };

    ReferenceTableSpec ipi =
        spec({"id", "Código", "Novo CST IPI", "Nenhum CST IPI cadastrado.", "Código CST IPI", "Ex: 00, 49, 50, 99...",
              "Entrada com recuperação de crédito...", "Novo CST IPI", "Editar CST IPI", "CST IPI %1",
              "CST IPI cadastrado!", "CST IPI atualizado!", "CST IPI excluído!", "CST IPI"});
    // CST IPI keeps the editable code in a field named id, so the row key is read from cod. edit
    // and remove receive that cod, while the id value in the form carries the edited code.
    ipi.idField = QStringLiteral("cod");
    ipi.list = [](CommandCatalogue &c, const QJsonObject &p) { return c.cstipiListar(p.value(u"busca").toString()); };
    ipi.create = [](CommandCatalogue &c, const QJsonObject &v) {
        return c.cstipiNovo(v.value(u"id"), v.value(u"nome"));
    };
    ipi.edit = [](CommandCatalogue &c, const QJsonValue &cod, const QJsonObject &v) {
        return c.cstipiAlterar(cod, v.value(u"id"), v.value(u"nome"));
    };
    ipi.remove = [](CommandCatalogue &c, const QJsonValue &cod) { return c.cstipiExcluir(cod); };

    ReferenceTableSpec pis =
        spec({"id", "Código", "Novo CST", "Nenhum CST PIS/COFINS cadastrado.", "Código CST (2 caracteres)",
              "Ex: 01, 07, 49, 99...", "Operação tributável com alíquota básica...", "Novo CST PIS/COFINS",
              "Editar CST PIS/COFINS", "CST PIS/COFINS %1", "CST PIS/COFINS cadastrado!", "CST PIS/COFINS atualizado!",
              "CST PIS/COFINS excluído!", "CST PIS/COFINS"});
    // Narrows the PIS/COFINS code input to two characters.
    pis.fields[0].maxLength = 2;
    // The code is the row's key: it cannot change, and a change names the
    // row by the code it was loaded with.
    pis.fields[0].fixedOnEdit = true;
    pis.list = [](CommandCatalogue &c, const QJsonObject &p) {
        return c.cstpiscofinsListar(p.value(u"busca").toString());
    };
    pis.create = [](CommandCatalogue &c, const QJsonObject &v) {
        return c.cstpiscofinsNovo(v.value(u"id"), v.value(u"nome"));
    };
    pis.edit = [](CommandCatalogue &c, const QJsonValue &id, const QJsonObject &v) {
        // Edit sends only the description, since the code is fixed on edit and the row is
        // addressed by its loaded id.
        return c.cstpiscofinsAlterar(id, v.value(u"nome"));
    };
    pis.remove = [](CommandCatalogue &c, const QJsonValue &id) { return c.cstpiscofinsExcluir(id); };

    ReferenceTableSpec origin =
        spec({"codigo", "Código", "Nova Origem", "Nenhuma origem de produto cadastrada.", "Código de Origem",
              "Ex: 0, 1, 2...", "Nacional, exceto as indicadas...", "Nova Origem de Produto", "Editar Origem",
              "Origem %1", "Origem cadastrada!", "Origem atualizada!", "Origem excluída!", "Origem Produto"});
    origin.list = [](CommandCatalogue &c, const QJsonObject &p) {
        return c.origemprdListar(p.value(u"busca").toString());
    };
    origin.create = [](CommandCatalogue &c, const QJsonObject &v) {
        return c.origemprdNovo(v.value(u"codigo"), v.value(u"nome"));
    };
    origin.edit = [](CommandCatalogue &c, const QJsonValue &id, const QJsonObject &v) {
        return c.origemprdAlterar(id, v.value(u"codigo"), v.value(u"nome"));
    };
    origin.remove = [](CommandCatalogue &c, const QJsonValue &id) { return c.origemprdExcluir(id); };

    return {cfop, icms, ipi, pis, origin};
}

} // namespace orvala::sales

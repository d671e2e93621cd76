/*
 * Builds the stock settings screen: a title, a subtitle and a tab widget holding two
 * ReferenceTable lists, one for stock locations and one for movement types. Each list is described
 * by a ReferenceTableSpec that carries its columns, its single name field, its texts and the
 * CommandCatalogue calls used to list, create, edit and remove rows. The locations list is loaded
 * at construction, and m_seen then records which tabs have been visited, so that only the second
 * and later visits of a tab call reload from here.
 */
#include "ui/inventory/stockconfigview.h"

#include "ui/inventory/inventoryformats.h"
#include "ui/services/commandcatalogue.h"
#include "ui/shell/widgets/formatters.h"
#include "ui/shell/widgets/jsontext.h"
#include "ui/shell/widgets/labels.h"
#include "ui/shell/widgets/listcolumns.h"
#include "ui/shell/widgets/referencetable.h"

#include <QTabWidget>
#include <QVBoxLayout>

namespace orvala::inventory {

StockConfigView::StockConfigView(CommandCatalogue &catalogue, ToastHost *toasts, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("stockConfigView"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    QLabel *title = plainLabel(QStringLiteral("Configurações do Estoque"), "stockConfigTitle", this);
    title->setProperty("textSize", QStringLiteral("subtitle"));
    layout->addWidget(title);
    layout->addWidget(plainLabel(QStringLiteral("Gerencie locais de estoque e tipos de movimentação"),
                                 "stockConfigSubtitle", this, "secondary"));

    ReferenceTableSpec locations;
    locations.title = QStringLiteral("Locais de Estoque");
    locations.noneText = QStringLiteral("Nenhum local");
    locations.emptyText = QStringLiteral("Nenhum local cadastrado");
    locations.errorFallback = QStringLiteral("Erro");
    // The movement count is read with fmt::number and shown through format::integer, replacing the
    // column's own formatting.
    JsonColumn movements = col::count(QStringLiteral("Movimentos"), QStringLiteral("total_movimentos"));
    movements.format = [](const QJsonObject &row) {
        return format::integer(fmt::number(row.value(u"total_movimentos")));
    };
    // The overall balance is also shown as an integer, and its tone comes from
    // format::balanceToneMutedZero applied to the same number.
    JsonColumn balance = col::number(QStringLiteral("Saldo Geral"), QStringLiteral("saldo_geral"), 0);
    balance.format = [](const QJsonObject &row) { return format::integer(fmt::number(row.value(u"saldo_geral"))); };
    balance.tone = [](const QJsonObject &row) {
        return format::balanceToneMutedZero(fmt::number(row.value(u"saldo_geral")));
    };
    locations.columns = {col::name(QStringLiteral("Nome"), QStringLiteral("nome")), movements, balance};
    ReferenceField locationName = ReferenceField::text(QStringLiteral("nome"), QStringLiteral("Nome"), true, 100);
    locationName.placeholder = QStringLiteral("Nome do local");
    locations.fields = {locationName};
    // The filter object is ignored, and the locations are always asked with the fixed arguments 1
    // and 500.
    locations.list = [](CommandCatalogue &c, const QJsonObject &) { return c.estoqueLocListar(1, 500); };
    // Only the nome value is sent; when the form has no nome, QJsonValue::toString gives an empty
    // string.
    locations.create = [](CommandCatalogue &c, const QJsonObject &v) {
        return c.estoqueLocNovo(v.value(u"nome").toString());
    };
    locations.edit = [](CommandCatalogue &c, const QJsonValue &id, const QJsonObject &v) {
        return c.estoqueLocAlterar(id, v.value(u"nome").toString());
    };
    locations.remove = [](CommandCatalogue &c, const QJsonValue &id) { return c.estoqueLocExcluir(id); };
    // Location rows are identified by cod, while movement type rows are identified by id.
    locations.idField = QStringLiteral("cod");
    locations.confirmation = [](const QJsonObject &row) {
        return QStringLiteral("Excluir local \"%1\"?").arg(json::text(row, "nome"));
    };
    locations.newText = QStringLiteral("Novo Local");
    locations.createTitle = QStringLiteral("Novo Local");
    locations.editTitle = QStringLiteral("Editar Local");
    locations.savedText = QStringLiteral("Local salvo");
    locations.deletedText = QStringLiteral("Local excluído");
    locations.saveFallback = QStringLiteral("Erro");
    locations.deleteFallback = QStringLiteral("Erro");

    ReferenceTableSpec types;
    types.title = QStringLiteral("Tipos de Movimento");
    types.noneText = QStringLiteral("Nenhum tipo");
    types.emptyText = QStringLiteral("Nenhum tipo cadastrado");
    types.errorFallback = QStringLiteral("Erro");
    types.columns = {col::name(QStringLiteral("Nome"), QStringLiteral("nome"))};
    ReferenceField typeName = ReferenceField::text(QStringLiteral("nome"), QStringLiteral("Nome"), true, 100);
    typeName.placeholder = QStringLiteral("Ex: Compra, Devolução, Ajuste...");
    types.fields = {typeName};
    // Unlike the locations, movement types are listed with no arguments, and the filter is
    // ignored.
    types.list = [](CommandCatalogue &c, const QJsonObject &) { return c.tpmvListar(); };
    types.create = [](CommandCatalogue &c, const QJsonObject &v) { return c.tpmvNovo(v.value(u"nome").toString()); };
    types.edit = [](CommandCatalogue &c, const QJsonValue &id, const QJsonObject &v) {
        return c.tpmvAlterar(id, v.value(u"nome").toString());
    };
    types.remove = [](CommandCatalogue &c, const QJsonValue &id) { return c.tpmvExcluir(id); };
    types.idField = QStringLiteral("id");
    types.confirmation = [](const QJsonObject &row) {
        return QStringLiteral("Excluir tipo \"%1\"?").arg(json::text(row, "nome"));
    };
    types.newText = QStringLiteral("Novo Tipo");
    types.createTitle = QStringLiteral("Novo Tipo");
    types.editTitle = QStringLiteral("Editar Tipo");
    types.savedText = QStringLiteral("Tipo salvo");
    types.deletedText = QStringLiteral("Tipo excluído");
    types.saveFallback = QStringLiteral("Erro");
    types.deleteFallback = QStringLiteral("Erro");

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("stockConfigTabs"));
    // Both specs are moved into their tables and are not read again here.
    m_locations = new ReferenceTable(catalogue, std::move(locations), toasts);
    m_locations->setObjectName(QStringLiteral("locationsTable"));
    m_types = new ReferenceTable(catalogue, std::move(types), toasts);
    m_types->setObjectName(QStringLiteral("movementTypesTable"));
    m_tabs->addTab(m_locations, QStringLiteral("Locais de Estoque"));
    m_tabs->addTab(m_types, QStringLiteral("Tipos de Movimento"));
    layout->addWidget(m_tabs, 1);
    // Locais is marked as seen before its first reload, so a later return to it reloads instead of
    // only being recorded.
    m_seen.insert(Locais);
    m_locations->reload(); // the view opens on the locations
    // A tab loads when first shown; each later visit loads it again.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int tab) {
        // The connection is made after both tabs are added, so the currentChanged emitted when the
        // first tab was inserted does not reach this handler. Any index other than Locais selects
        // the types table.
        ReferenceTable *table = tab == Locais ? m_locations : m_types;
        // Worked order: the view opens on Locais, and a switch to Tipos only records it. Going
        // back to Locais reloads the locations, and choosing Tipos again reloads the types.
        if (m_seen.contains(tab))
            table->reload();
        else
            m_seen.insert(tab);
    });
}

} // namespace orvala::inventory

/*
 * Builds one supplier's detail as three tabs on LazyTabs. Informações is filled from the row
 * passed in, while Endereços and Contatos each fetch by the supplier's "cod" and read their rows
 * under "enderecos" or "contatos". Each fill callback adds widgets to its tab's page layout, found
 * through the Tab enum, so the order given to setTabs has to match Info, Enderecos, Contatos.
 */
#include "ui/purchasing/supplierdetailpanel.h"

#include "ui/purchasing/suppliertexts.h"
#include "ui/shell/widgets/formatters.h"
#include "ui/shell/widgets/infocard.h"
#include "ui/shell/widgets/jsontext.h"
#include "ui/shell/widgets/labels.h"

#include <QGridLayout>
#include <QLabel>
#include <QTabBar>
#include <QVBoxLayout>

namespace orvala::purchasing {

namespace {

using json::orDash;
using json::text;

} // namespace

SupplierDetailPanel::SupplierDetailPanel(CommandCatalogue &catalogue, const QJsonObject &supplier, QWidget *parent)
    : LazyTabs(parent), m_supplier(supplier)
{
    setObjectName(QStringLiteral("supplierDetailPanel"));
    tabs()->setObjectName(QStringLiteral("supplierTabs"));
    // cod is copied out of the row so the fetch lambdas still have it after the constructor
    // returns.
    const QJsonValue cod = supplier.value(u"cod");
    CommandCatalogue *c = &catalogue;
    // Each entry reads as key, title, fetch, rows field, error text, then the fill callback. The
    // info tab has no fetch, so its fill ignores the rows and reads m_supplier instead.
    setTabs({
        {QStringLiteral("info"),
         QStringLiteral("Informações"),
         {},
         {},
         {},
         [this](QVBoxLayout *, const QJsonArray &) { fillInfo(); }},
        {QStringLiteral("enderecos"), QStringLiteral("Endereços"), [c, cod] { return c->fornecedorEnderecos(cod); },
         QStringLiteral("enderecos"), QStringLiteral("Erro ao carregar"),
         [this](QVBoxLayout *, const QJsonArray &rows) { fillAddresses(rows); }},
        {QStringLiteral("contatos"), QStringLiteral("Contatos"), [c, cod] { return c->fornecedorContatos(cod); },
         QStringLiteral("contatos"), QStringLiteral("Erro ao carregar"),
         [this](QVBoxLayout *, const QJsonArray &rows) { fillContacts(rows); }},
    });
}

void SupplierDetailPanel::fillInfo()
{
    const bool legal = supplier::isLegalEntity(m_supplier);
    const QString document = supplier::document(m_supplier);
    // The first tile's label switches between CNPJ and CPF according to isLegalEntity. An empty
    // document stays an empty string instead of being passed to fmt::document.
    const QList<std::pair<QString, QString>> tiles = {
        {legal ? QStringLiteral("CNPJ") : QStringLiteral("CPF"),
         document.isEmpty() ? QString() : fmt::document(document)},
        {QStringLiteral("Telefone"), text(m_supplier, "fone").trimmed()},
        {QStringLiteral("Telefone 2"), text(m_supplier, "fone2").trimmed()},
        {QStringLiteral("E-mail"), text(m_supplier, "email").trimmed()},
        {QStringLiteral("Cidade / UF"), supplier::cityOf(m_supplier)},
        {QStringLiteral("Endereço"), supplier::addressOf(m_supplier)},
        {QStringLiteral("Bairro"), text(m_supplier, "bairro").trimmed()},
        {QStringLiteral("CEP"), supplier::postalCode(text(m_supplier, "cep"))},
    };
    pageLayout(Info)->addLayout(infoTiles(tiles, page(Info), QStringLiteral("supplierTile")));
}

void SupplierDetailPanel::fillAddresses(const QJsonArray &rows)
{
    QWidget *host = page(Enderecos);
    // An empty answer gets a single line of text instead of cards.
    if (rows.isEmpty()) {
        pageLayout(Enderecos)->addWidget(plainLabel(QStringLiteral("Nenhum endereço adicional."), host));
        return;
    }
    for (const QJsonValue &v : rows) {
        const QJsonObject a = v.toObject();
        auto *box = new InfoCard(host, QStringLiteral("addressCard"));
        box->addTitle(supplier::addressKind(a.value(u"tpoend")));
        box->addLine(supplier::streetLine(a));
        // The neighbourhood and city lines are added only when they have text, but the street line
        // is always added, even if streetLine returns nothing.
        if (!text(a, "bairro").trimmed().isEmpty())
            box->addLine(text(a, "bairro"), "secondary");
        if (!supplier::cityLine(a).isEmpty())
            box->addLine(supplier::cityLine(a), "secondary");
        pageLayout(Enderecos)->addWidget(box);
    }
}

void SupplierDetailPanel::fillContacts(const QJsonArray &rows)
{
    QWidget *host = page(Contatos);
    if (rows.isEmpty()) {
        pageLayout(Contatos)->addWidget(plainLabel(QStringLiteral("Nenhum contato adicional."), host));
        return;
    }
    for (const QJsonValue &v : rows) {
        const QJsonObject c = v.toObject();
        auto *box = new InfoCard(host, QStringLiteral("contactCard"));
        box->addTitle(supplier::contactKind(c.value(u"tpotel")));
        // For contacts the phone line is optional too, so a card can end up with only its title.
        if (!supplier::phoneLine(c).isEmpty())
            box->addLine(supplier::phoneLine(c));
        if (!text(c, "cnt").trimmed().isEmpty())
            box->addLine(text(c, "cnt"), "secondary");
        pageLayout(Contatos)->addWidget(box);
    }
}

} // namespace orvala::purchasing

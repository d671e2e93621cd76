// The Purchasing views on the server: suppliers, purchases, quotations and
// inbound documents with their filters applied in SQL, and the figures of
// the purchasing dashboard.

#include "server/cnpj.h"
#include "server/cpf.h"
#include "tests/server/moduletestbase.h"

#include <QDate>

using namespace orvala;
using namespace orvala::test;

namespace {

using Purchasing = ModuleTest;

QJsonArray rowsOf(const QJsonObject &answer, const char *key)
{
    return answer.value(QStringLiteral("data")).toObject().value(QLatin1String(key)).toArray();
}

qint64 totalOf(const QJsonObject &answer, const char *key = "total")
{
    return answer.value(QStringLiteral("data")).toObject().value(QLatin1String(key)).toInteger();
}

QJsonObject p(std::initializer_list<std::pair<const char *, QJsonValue>> fields)
{
    QJsonObject o;
    for (const auto &[k, v] : fields)
        o.insert(QLatin1String(k), v);
    return o;
}

} // namespace

TEST_F(Purchasing, SuppliersAreSeededWithValidDocumentsAndFilteredByKindAndSearch)
{
    const QJsonObject all = run(QStringLiteral("fornecedor.listar"), p({{"limite", 500}}));
    ASSERT_TRUE(isOk(all)) << qPrintable(messageOf(all));
    const qint64 total = totalOf(all);
    EXPECT_GE(total, 60);
    EXPECT_LE(total, 80);
    int legal = 0;
    for (const QJsonValue &v : rowsOf(all, "items")) {
        const QJsonObject s = v.toObject();
        if (s.value(QStringLiteral("stafisjrd")).toString() == u"J") {
            ++legal;
            EXPECT_TRUE(server::cnpj::isValid(s.value(QStringLiteral("cgc")).toString())) << qPrintable(s["nome"].toString());
        } else {
            EXPECT_TRUE(server::cpf::isValid(s.value(QStringLiteral("cpf")).toString())) << qPrintable(s["nome"].toString());
        }
    }
    EXPECT_NEAR(legal / double(total), 0.75, 0.06);
    EXPECT_EQ(totalOf(run(QStringLiteral("fornecedor.listar"), p({{"tipo", "J"}}))), legal);
    EXPECT_EQ(totalOf(run(QStringLiteral("fornecedor.listar"), p({{"tipo", "F"}}))), total - legal);
    EXPECT_GT(scalar(QStringLiteral("SELECT COUNT(DISTINCT uf) FROM fornecedor WHERE empresa_cod = 1")), 4);
    EXPECT_GT(scalar(QStringLiteral("SELECT COUNT(*) FROM fornecedor WHERE empresa_cod = 1 AND nomemun = ''")), 0);
    EXPECT_GT(scalar(QStringLiteral("SELECT COUNT(*) FROM fornecedor WHERE empresa_cod = 1 AND nomefnt = ''")), 0);
    EXPECT_GT(scalar(QStringLiteral("SELECT COUNT(*) FROM fornecedor_contato WHERE tpotel = 'W '")), 0);

    // A CNPJ typed bare or formatted, a CPF, an e-mail; wildcards are literal.
    const QJsonObject first = rowsOf(run(QStringLiteral("fornecedor.listar"), p({{"tipo", "J"}})), "items")[0].toObject();
    const QString cnpj = first.value(QStringLiteral("cgc")).toString();
    const QString formatted = cnpj.left(2) + u'.' + cnpj.mid(2, 3) + u'.' + cnpj.mid(5, 3) + u'/' + cnpj.mid(8, 4)
                              + u'-' + cnpj.mid(12);
    for (const QString &busca : {cnpj, formatted}) {
        const QJsonArray found = rowsOf(run(QStringLiteral("fornecedor.listar"), p({{"busca", busca}})), "items");
        ASSERT_EQ(found.size(), 1) << qPrintable(busca);
        EXPECT_EQ(found[0].toObject().value(QStringLiteral("cod")), first.value(QStringLiteral("cod")));
    }
    EXPECT_GT(totalOf(run(QStringLiteral("fornecedor.listar"), p({{"busca", "compras@"}}))), 10);
    EXPECT_EQ(totalOf(run(QStringLiteral("fornecedor.listar"), p({{"busca", "%"}}))), 0);
    EXPECT_EQ(totalOf(run(QStringLiteral("fornecedor.listar"), p({{"busca", "_"}}))), 0);
    EXPECT_FALSE(isOk(run(QStringLiteral("fornecedor.listar"), p({{"tipo", "X"}}))));
}

TEST_F(Purchasing, AddressesAndContactsOnlyOfTheSessionsCompany)
{
    const qint64 own = static_cast<qint64>(
        scalar(QStringLiteral("SELECT MIN(fornecedor_cod) FROM fornecedor_contato c JOIN fornecedor f "
                              "ON f.cod = c.fornecedor_cod WHERE f.empresa_cod = 1")));
    const QJsonObject contacts = run(QStringLiteral("fornecedor.contatos"), p({{"cod", own}}));
    ASSERT_TRUE(isOk(contacts)) << qPrintable(messageOf(contacts));
    EXPECT_FALSE(rowsOf(contacts, "contatos").isEmpty());
    EXPECT_TRUE(isOk(run(QStringLiteral("fornecedor.enderecos"), p({{"cod", own}}))));

    const qint64 other = static_cast<qint64>(scalar(QStringLiteral("SELECT MIN(cod) FROM fornecedor WHERE empresa_cod = 2")));
    for (const char *command : {"fornecedor.enderecos", "fornecedor.contatos"}) {
        for (qint64 cod : {other, qint64(999999)}) {
            const QJsonObject a = run(QLatin1String(command), p({{"cod", cod}}));
            EXPECT_FALSE(isOk(a)) << command << " " << cod;
            EXPECT_EQ(messageOf(a), QStringLiteral("Fornecedor %1 não encontrado").arg(cod));
        }
    }
}

/*
 * Tests the point-of-sale group commands against the seeded database. The admin listing must
 * report each group's boolean pdvfood flag and a product count that matches a direct SQL count.
 * The regular listing must drop the groups whose flag is false. The switch command must store
 * exactly the boolean sent, and must refuse non-boolean or missing flags and groups outside
 * company 1. Two local helpers take the group array out of an answer and find a group by name;
 * commands and raw queries go through the fixture's run and scalar helpers.
 */
#include "tests/server/moduletestbase.h"

using namespace orvala::test;

namespace {

using PdvGroups = ModuleTest;

// Reads data.grupos from an answer; if any level is missing the result is an empty array, so a
// failed command shows up as zero groups instead of throwing.
QJsonArray groupsOf(const QJsonObject &answer)
{
    return answer.value(QStringLiteral("data")).toObject().value(QStringLiteral("grupos")).toArray();
}

// Scans in order and returns the first group whose nome equals name exactly, or an empty object
// when none matches; the tests use that empty object to assert a group is absent.
QJsonObject named(const QJsonArray &groups, const QString &name)
{
    for (const QJsonValue &g : groups) {
        if (g.toObject().value(QStringLiteral("nome")).toString() == name)
            return g.toObject();
    }
    return {};
}

} // namespace

TEST_F(PdvGroups, TheAdminListCountsActiveProductsAndThePointOfSaleSeesVisibleGroupsOnly)
{
    const QJsonArray all = groupsOf(run(QStringLiteral("pdv.listarGruposAdmin")));
    // Bounds instead of an exact count, so the seed may hold anywhere from 12 to 15 groups.
    ASSERT_GE(all.size(), 12);
    EXPECT_LE(all.size(), 15);
    int hidden = 0;
    for (const QJsonValue &g : all) {
        const QJsonObject group = g.toObject();
        // The flag must be a JSON boolean before it is tallied; a group counts as hidden when
        // pdvfood is false.
        ASSERT_TRUE(group.value(QStringLiteral("pdvfood")).isBool());
        hidden += group.value(QStringLiteral("pdvfood")).toBool() ? 0 : 1;
        // total_produtos must equal the active products of company 1 in that group, so inactive
        // rows and other companies' rows are left out; the group name is streamed so a failure
        // names the group.
        EXPECT_EQ(group.value(QStringLiteral("total_produtos")).toInteger(),
                  scalar(QStringLiteral("SELECT COUNT(*) FROM produto WHERE empresa_cod = 1 AND ativo = 1 "
                                        "AND codctaprd = ?"),
                         {group.value(QStringLiteral("cod")).toInteger()}))
            << qPrintable(group.value(QStringLiteral("nome")).toString());
    }
    // This tally of two or three hidden groups also predicts the size of the point-of-sale listing
    // below.
    EXPECT_GE(hidden, 2);
    EXPECT_LE(hidden, 3);
    EXPECT_EQ(named(all, QStringLiteral("Açougue")).value(QStringLiteral("total_produtos")).toInt(), 0);
    // A group whose products are all inactive.
    const QJsonObject seasonal = named(all, QStringLiteral("Sazonais"));
    EXPECT_EQ(seasonal.value(QStringLiteral("total_produtos")).toInt(), 0);
    // Sazonais reports 0 although its products exist, which shows the count filters on ativo and
    // does not count every row.
    EXPECT_GT(scalar(QStringLiteral("SELECT COUNT(*) FROM produto WHERE codctaprd = ?"),
                     {seasonal.value(QStringLiteral("cod")).toInteger()}),
              0);

    const QJsonArray shown = groupsOf(run(QStringLiteral("pdv.listarGrupos")));
    // The point-of-sale listing is the admin listing minus the hidden groups, e.g. 14 groups with
    // 2 hidden leaves 12.
    EXPECT_EQ(shown.size(), all.size() - hidden);
    EXPECT_TRUE(named(shown, QStringLiteral("Sazonais")).isEmpty());
}

TEST_F(PdvGroups, SwitchingSetsTheFlagSentAndRefusesWhatItCannotDo)
{
    const QJsonObject bebidas =
        named(groupsOf(run(QStringLiteral("pdv.listarGruposAdmin"))), QStringLiteral("Bebidas"));
    const qint64 cod = bebidas.value(QStringLiteral("cod")).toInteger();
    // Sending false twice checks that a repeat of the current value is accepted and not refused as
    // a no-op.
    for (const bool flag : {false, false, true}) { // the value sent, whatever was stored
        const QJsonObject answer = run(QStringLiteral("pdv.ativarGrupo"), {{"codgrupo", cod}, {"pdvfood", flag}});
        ASSERT_TRUE(isOk(answer)) << qPrintable(messageOf(answer));
        // The admin listing is read again after each call, so the stored flag is compared and not
        // just the answer.
        EXPECT_EQ(named(groupsOf(run(QStringLiteral("pdv.listarGruposAdmin"))), QStringLiteral("Bebidas"))
                      .value(QStringLiteral("pdvfood"))
                      .toBool(),
                  flag);
    }
    // Lowest group code outside company 1, used to check that the switch only reaches the
    // session's company.
    const qint64 otherCompany =
        static_cast<qint64>(scalar(QStringLiteral("SELECT MIN(cod) FROM produto_categoria WHERE empresa_cod <> 1")));
    // Each refusal pairs a payload with its exact message. Integer 1 and the string "true" show
    // that only a JSON boolean is accepted, and a missing flag gets the same message. An unknown
    // code and another company's group both read as not found.
    const struct
    {
        QJsonObject data;
        QString message;
    } refusals[] = {
        {{{"codgrupo", cod}, {"pdvfood", 1}}, QStringLiteral("Parâmetro pdvfood inválido")},
        {{{"codgrupo", cod}, {"pdvfood", "true"}}, QStringLiteral("Parâmetro pdvfood inválido")},
        {{{"codgrupo", cod}}, QStringLiteral("Parâmetro pdvfood inválido")},
        {{{"codgrupo", 99999}, {"pdvfood", true}}, QStringLiteral("Grupo não encontrado")},
        {{{"codgrupo", otherCompany}, {"pdvfood", false}}, QStringLiteral("Grupo não encontrado")},
    };
    for (const auto &r : refusals) {
        const QJsonObject answer = run(QStringLiteral("pdv.ativarGrupo"), r.data);
        EXPECT_FALSE(isOk(answer));
        EXPECT_EQ(messageOf(answer), r.message);
    }
    // The other company's group still has pdvfood 1 after the refused false, so the refusal
    // changed nothing.
    EXPECT_EQ(scalar(QStringLiteral("SELECT pdvfood FROM produto_categoria WHERE cod = ?"), {otherCompany}), 1);
}

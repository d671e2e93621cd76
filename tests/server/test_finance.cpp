// The books on the server: titles, settlements, postings and their rules,
// on a database seeded for a fixed day.

#include "tests/server/moduletestbase.h"

#include <QDate>

using namespace orvala;
using namespace orvala::test;

namespace {

// The seed is built around this day. Date filters and the due dates of new titles in these tests
// are chosen relative to it.
const QDate kToday(2026, 3, 15);

// Fixture for the finance commands. run sends a command on the suite's session, and call sends it
// with an explicit token, as the settle helper's choice between them shows.
class Books : public ModuleTest
{
public:
    // Opens the shared database once for the fixed day. Tests give their titles distinct document
    // numbers so they can find their own rows among the seed and among other tests' writes.
    static void SetUpTestSuite() { openDatabase(kToday); }

    // scalar yields a double, which is cast back to an integer id. The company code is the query's
    // only bound value.
    static qint64 first(const QString &sql, int empresa = 1) { return static_cast<qint64>(scalar(sql, {empresa})); }
    // The lowest account id of a company. Company 1 is the default; company 2 supplies ids that
    // must be refused on a company-1 session.
    static qint64 account(int empresa = 1)
    {
        return first(QStringLiteral("SELECT MIN(id) FROM cntfin WHERE empresa_cod = ?"), empresa);
    }
    static qint64 history(int empresa = 1)
    {
        return first(QStringLiteral("SELECT MIN(cod) FROM histpad WHERE empresa_cod = ?"), empresa);
    }
    static qint64 form(int empresa = 1)
    {
        return first(QStringLiteral("SELECT MIN(id) FROM forma_pagamento WHERE empresa_cod = ?"), empresa);
    }
    static qint64 customer(int empresa = 1)
    {
        return first(QStringLiteral("SELECT MIN(cod) FROM cliente WHERE empresa_cod = ?"), empresa);
    }

    // Builds a previsao.novo payload with valid company-1 lookups. nomefav is left empty, and the
    // server fills in the party's name. vlr is the value of each instalment, not a total.
    static QJsonObject title(const QString &tiplnc, double vlr, const QString &ndoc, int parcelas = 1,
                             const QString &due = QStringLiteral("2026-03-10"))
    {
        return {{QStringLiteral("tiplnc"), tiplnc},     {QStringLiteral("tipfav"), QStringLiteral("C")},
                {QStringLiteral("idfav"), customer()},  {QStringLiteral("nomefav"), QString()},
                {QStringLiteral("idhistp"), history()}, {QStringLiteral("idtipdoc"), form()},
                {QStringLiteral("idcnt"), account()},   {QStringLiteral("dtaemiss"), QStringLiteral("2026-03-01")},
                {QStringLiteral("dtavnc"), due},        {QStringLiteral("vlr"), vlr},
                {QStringLiteral("parcelas"), parcelas}, {QStringLiteral("ndoc"), ndoc},
                {QStringLiteral("histcmp"), QString()}, {QStringLiteral("obs"), QString()}};
    }
    // A new title's id.
    static qint64 newTitle(const QString &tiplnc, double vlr, const QString &ndoc)
    {
        // The check does not stop the test. On failure the returned id is 0, and later checks fail
        // instead.
        const QJsonObject a = run(QStringLiteral("previsao.novo"), title(tiplnc, vlr, ndoc));
        EXPECT_TRUE(isOk(a)) << qPrintable(messageOf(a));
        return dataOf(a).value(QStringLiteral("id")).toInteger();
    }
    // A posting payload dated the fixed day on the company's first account. tiplnc C adds money,
    // and D takes it away.
    static QJsonObject posting(const QString &tiplnc, double vlr)
    {
        return {{QStringLiteral("tiplnc"), tiplnc},
                {QStringLiteral("idcnt"), account()},
                {QStringLiteral("idhistp"), history()},
                {QStringLiteral("idtipdoc"), form()},
                {QStringLiteral("dtalnc"), QStringLiteral("2026-03-15")},
                {QStringLiteral("vlr"), vlr}};
    }
    static QJsonObject settle(const QString &ids, const QJsonArray &postings, const QString &token = {})
    {
        const QJsonObject data{{QStringLiteral("ids"), ids},
                               {QStringLiteral("dtabaixa"), QStringLiteral("2026-03-15")},
                               {QStringLiteral("lancamentos"), postings}};
        // Without a token, the settlement runs on the suite's session. With one, it runs on that
        // session instead.
        return token.isEmpty() ? run(QStringLiteral("previsao.baixar"), data)
                               : call(QStringLiteral("previsao.baixar"), data, token);
    }
    // Joins ids with commas, for example 7 and 9 become "7,9". This is the list format the bulk
    // title commands parse.
    static QString idsOf(std::initializer_list<qint64> ids)
    {
        QStringList parts;
        for (const qint64 id : ids)
            parts << QString::number(id);
        return parts.join(u',');
    }
    static double balance(qint64 id)
    {
        // vlrsld is stored in cents, so 10010 comes back as 100.10.
        return scalar(QStringLiteral("SELECT vlrsld / 100.0 FROM previsao WHERE id = ?"), {id});
    }
    static QString status(qint64 id, const char *table = "previsao")
    {
        QSqlQuery q(s_db->handle());
        // The table name is spliced in because SQL cannot bind identifiers. Only previsao and
        // lancamento are passed. A missing row gives an empty string.
        EXPECT_TRUE(s_db->run(q, QStringLiteral("SELECT status FROM %1 WHERE id = ?").arg(QLatin1String(table)), {id}));
        return q.next() ? q.value(0).toString() : QString();
    }
    static QJsonObject listTitles(const QJsonObject &filters)
    {
        return run(QStringLiteral("previsao.listar"), filters);
    }
    // What the books hold, to show that a refused command changed nothing.
    static QString fingerprint()
    {
        QSqlQuery q(s_db->handle());
        // Joins five parts with slashes: the settlement count, the posting count, the sum of title
        // balances, and the status letters of the newest 200 titles and of the newest 200
        // postings. Any insert, balance change or status change in those rows changes the string.
        EXPECT_TRUE(s_db->run(q, QStringLiteral("SELECT (SELECT COUNT(*) FROM baixa) || '/' || (SELECT COUNT(*) FROM "
                                                "lancamento) || '/' || (SELECT SUM(vlrsld) FROM previsao) || '/' || "
                                                "(SELECT group_concat(status, '') FROM (SELECT status FROM previsao "
                                                "ORDER BY id DESC LIMIT 200)) || '/' || (SELECT group_concat(status, "
                                                "'') FROM (SELECT status FROM lancamento ORDER BY id DESC LIMIT "
                                                "200))")));
        return q.next() ? q.value(0).toString() : QString();
    }
};

TEST_F(Books, SeedShapesTheBooksAndTheLauncherAgrees)
{
    // Every status occurs, past titles are mostly settled, open ones are due
    // both before and after today.
    for (const char *st : {"A", "F", "P", "R", "I", "L"})
        EXPECT_GT(scalar(QStringLiteral("SELECT COUNT(*) FROM previsao WHERE empresa_cod = 1 AND status = ?"),
                         {QLatin1String(st)}),
                  0)
            << st;
    // Company 1 has more than 1500 titles.
    EXPECT_GT(scalar(QStringLiteral("SELECT COUNT(*) FROM previsao WHERE empresa_cod = 1")), 1500);
    // Among titles due before the fixed day, settled ones outnumber open ones more than four to
    // one.
    EXPECT_GT(scalar(QStringLiteral("SELECT COUNT(*) FROM previsao WHERE status = 'F' AND dtavnc < '2026-03-15'")),
              4 * scalar(QStringLiteral("SELECT COUNT(*) FROM previsao WHERE status = 'A' AND dtavnc < '2026-03-15'")));
    // Open titles fall on more than 30 distinct due days in the two months before the fixed day.
    // Just below, more than 45 fall in the three months from it.
    EXPECT_GT(scalar(QStringLiteral("SELECT COUNT(DISTINCT dtavnc) FROM previsao WHERE status = 'A' AND dtavnc "
                                    "BETWEEN '2026-01-14' AND '2026-03-14'")),
              30);
    EXPECT_GT(scalar(QStringLiteral("SELECT COUNT(DISTINCT dtavnc) FROM previsao WHERE status = 'A' AND dtavnc "
                                    "BETWEEN '2026-03-15' AND '2026-06-13'")),
              45);
    // tipfav L occurs on more than 100 titles.
    EXPECT_GT(scalar(QStringLiteral("SELECT COUNT(*) FROM previsao WHERE tipfav = 'L'")), 100);
    // Every settled title has its settlement and postings, and one account is
    // negative today.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM previsao p WHERE status = 'F' AND NOT EXISTS (SELECT 1 "
                                    "FROM baixa_titulo bt JOIN lancamento l ON l.baixa_id = bt.baixa_id WHERE "
                                    "bt.previsao_id = p.id)")),
              0);
    // An account's balance is saldo_inicial plus its credits minus its debits, counting postings
    // with status A or F. Exactly one company-1 account is below zero.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM cntfin c WHERE empresa_cod = 1 AND saldo_inicial + "
                                    "COALESCE((SELECT SUM(CASE WHEN tiplnc = 'C' THEN vlr ELSE -vlr END) FROM "
                                    "lancamento l WHERE l.idcnt = c.id AND l.status IN ('A', 'F')), 0) < 0")),
              1);

    // The summary's receivable and payable totals must equal the list totals for C and D titles
    // within half a cent.
    const QJsonObject saldos =
        dataOf(run(QStringLiteral("financeiro.saldo_atual"))).value(QStringLiteral("saldos")).toObject();
    const QJsonObject receber = dataOf(listTitles({{QStringLiteral("tiplnc"), QStringLiteral("C")}}));
    const QJsonObject pagar = dataOf(listTitles({{QStringLiteral("tiplnc"), QStringLiteral("D")}}));
    EXPECT_NEAR(receber.value(QStringLiteral("tot_vlrc")).toDouble(),
                saldos.value(QStringLiteral("total_receber")).toDouble(), 0.005);
    EXPECT_NEAR(pagar.value(QStringLiteral("tot_vlrd")).toDouble(),
                saldos.value(QStringLiteral("total_pagar")).toDouble(), 0.005);
}

TEST_F(Books, ListFiltersPagesAndCarriesEveryField)
{
    // Asks for page 2 of 50 receivables due from the start date on.
    const QJsonObject page = dataOf(listTitles({{QStringLiteral("tiplnc"), QStringLiteral("C")},
                                                {QStringLiteral("pagina"), 2},
                                                {QStringLiteral("limite"), 50},
                                                {QStringLiteral("dtaini"), QStringLiteral("2025-06-01")}}));
    const QJsonArray items = page.value(QStringLiteral("items")).toArray();
    ASSERT_EQ(items.size(), 50);
    // The first row must carry every field listed here.
    for (const char *field : {"id", "tiplnc", "tipfav", "idfav", "nomefav", "idhistp", "nomehistp", "idtipdoc", "abv",
                              "idcnt", "dtaemiss", "dtavnc", "vlr", "vlrsld", "ndoc", "histcmp", "obs", "status"})
        EXPECT_TRUE(items.first().toObject().contains(QLatin1String(field))) << field;
    // Rows come in ascending due-date order, none before the start date, and all are receivables.
    for (qsizetype i = 1; i < items.size(); ++i) {
        const QJsonObject a = items.at(i - 1).toObject(), b = items.at(i).toObject();
        EXPECT_LE(a.value(QStringLiteral("dtavnc")).toString(), b.value(QStringLiteral("dtavnc")).toString());
        EXPECT_GE(b.value(QStringLiteral("dtavnc")).toString(), QStringLiteral("2025-06-01"));
        EXPECT_EQ(b.value(QStringLiteral("tiplnc")).toString(), QStringLiteral("C"));
    }
    // The search matches party, document, history and complement; its
    // wildcards are literal.
    const QString name = items.first().toObject().value(QStringLiteral("nomefav")).toString();
    const QJsonObject byName =
        dataOf(listTitles({{QStringLiteral("tiplnc"), QStringLiteral("C")}, {QStringLiteral("busca"), name}}));
    // Every row the search returns must contain the searched name in the party, the document or
    // the complement.
    EXPECT_GT(byName.value(QStringLiteral("total")).toInteger(), 0);
    for (const QJsonValue &row : byName.value(QStringLiteral("items")).toArray())
        EXPECT_TRUE(row.toObject().value(QStringLiteral("nomefav")).toString().contains(name)
                    || row.toObject().value(QStringLiteral("ndoc")).toString().contains(name)
                    || row.toObject().value(QStringLiteral("histcmp")).toString().contains(name));
    // A bare "%" matches nothing, so it is not treated as a wildcard.
    EXPECT_EQ(
        dataOf(listTitles({{QStringLiteral("busca"), QStringLiteral("%")}})).value(QStringLiteral("total")).toInteger(),
        0);
    // More than 100 titles match through their history's name.
    EXPECT_GT(dataOf(listTitles({{QStringLiteral("busca"), QStringLiteral("Salários")}}))
                  .value(QStringLiteral("total"))
                  .toInteger(),
              100);
    // Bad filters are refused.
    for (const QJsonObject &bad : {QJsonObject{{QStringLiteral("dtaini"), QStringLiteral("2026-02-30")}},
                                   QJsonObject{{QStringLiteral("status"), QStringLiteral("X")}},
                                   QJsonObject{{QStringLiteral("tiplnc"), QStringLiteral("Z")}}})
        EXPECT_FALSE(isOk(listTitles(bad)));
}

TEST_F(Books, NewTitlesMakeClampedMonthlyInstalments)
{
    // Three payable instalments of 100.10, with the first due on day 31 of a month.
    QJsonObject record = title(QStringLiteral("D"), 100.10, QStringLiteral("NF9"), 3, QStringLiteral("2026-01-31"));
    const QJsonObject a = run(QStringLiteral("previsao.novo"), record);
    ASSERT_TRUE(isOk(a)) << qPrintable(messageOf(a));
    const qint64 id = dataOf(a).value(QStringLiteral("id")).toInteger();
    QSqlQuery q(s_db->handle());
    ASSERT_TRUE(
        s_db->run(q,
                  QStringLiteral("SELECT dtavnc, ndoc, vlr, vlrsld, status, nomefav FROM previsao WHERE id >= ? "
                                 "AND empresa_cod = 1 ORDER BY id"),
                  {id}));
    // Due day 31 becomes 28 in the following month and is back to 31 in the month after that.
    const QStringList due{QStringLiteral("2026-01-31"), QStringLiteral("2026-02-28"), QStringLiteral("2026-03-31")};
    for (int k = 0; k < 3; ++k) {
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), due.at(k));
        // Each instalment's document gets a k/3 suffix, as in NF9-2/3.
        EXPECT_EQ(q.value(1).toString(), QStringLiteral("NF9-%1/3").arg(k + 1));
        // Each instalment carries the full 100.10 (10010 cents) as both value and open balance.
        EXPECT_EQ(q.value(2).toLongLong(), 10010);
        EXPECT_EQ(q.value(3).toLongLong(), 10010);
        EXPECT_EQ(q.value(4).toString(), QStringLiteral("A"));
        EXPECT_FALSE(q.value(5).toString().isEmpty()); // the party's own name
    }
    // Exactly three rows exist from the new id on, so no extra instalment was written.
    EXPECT_FALSE(q.next());

    // Snapshot taken before the refused creations, to show they write nothing.
    const QString before = fingerprint();
    struct Case
    {
        const char *field;
        QJsonValue value;
    };
    // The cases are a zero, negative or text value; 61 or 0 instalments; an unknown party type;
    // any lookup id from company 2; an impossible day; and a date written day-first.
    const Case refused[] = {
        {"vlr", 0},
        {"vlr", -5},
        {"vlr", QStringLiteral("abc")},
        {"parcelas", 61},
        {"parcelas", 0},
        {"tipfav", QStringLiteral("X")},
        {"idfav", customer(2)},
        {"idcnt", account(2)},
        {"idhistp", history(2)},
        {"idtipdoc", form(2)},
        {"dtavnc", QStringLiteral("2026-02-30")},
        {"dtaemiss", QStringLiteral("15/03/2026")},
    };
    for (const Case &c : refused) {
        QJsonObject bad = title(QStringLiteral("C"), 50, QStringLiteral("X"));
        bad.insert(QLatin1String(c.field), c.value);
        EXPECT_FALSE(isOk(run(QStringLiteral("previsao.novo"), bad))) << c.field;
    }
    // None of the refused creations may leave a row or change a balance.
    EXPECT_EQ(fingerprint(), before);
}

TEST_F(Books, SettlementAllocatesInOrderKeepsTheExcessAndUndoes)
{
    const qint64 a = newTitle(QStringLiteral("C"), 60, QStringLiteral("ALLOC-A"));
    const qint64 b = newTitle(QStringLiteral("C"), 50, QStringLiteral("ALLOC-B"));
    const qint64 c = newTitle(QStringLiteral("C"), 100, QStringLiteral("ALLOC-C"));
    // The open receivable total before any settlement, as the baseline for the totals checks.
    const double openBefore = dataOf(listTitles({{QStringLiteral("tiplnc"), QStringLiteral("C")}}))
                                  .value(QStringLiteral("tot_vlrc"))
                                  .toDouble();

    // Net 100 = 120 in − 20 out, over b (50) then c (100): b settled, c partial.
    const QJsonObject settled =
        settle(idsOf({b, c}),
               {posting(QStringLiteral("C"), 60), posting(QStringLiteral("C"), 60), posting(QStringLiteral("D"), 20)});
    ASSERT_TRUE(isOk(settled)) << qPrintable(messageOf(settled));
    // Money goes to the titles in the order listed. b takes 50 of the net 100, and c takes the
    // remaining 50.
    EXPECT_EQ(status(b), QStringLiteral("F"));
    EXPECT_EQ(status(c), QStringLiteral("P"));
    EXPECT_DOUBLE_EQ(balance(c), 50);
    // a was not listed, so it stays open.
    EXPECT_EQ(status(a), QStringLiteral("A"));
    const double openAfter = dataOf(listTitles({{QStringLiteral("tiplnc"), QStringLiteral("C")}}))
                                 .value(QStringLiteral("tot_vlrc"))
                                 .toDouble();
    // The open total falls by exactly the net amount settled, 100.
    EXPECT_NEAR(openBefore - openAfter, 100, 0.001);

    // An excess is kept as credit and named.
    const QJsonObject excess = settle(idsOf({a}), {posting(QStringLiteral("C"), 80)});
    ASSERT_TRUE(isOk(excess));
    // The excess is named in the Brazilian currency format.
    EXPECT_TRUE(messageOf(excess).contains(QStringLiteral("R$ 20,00"))) << qPrintable(messageOf(excess));
    EXPECT_EQ(status(a), QStringLiteral("F"));

    // The postings are in the statement, tied to their settlement.
    const QJsonObject statement =
        dataOf(run(QStringLiteral("extrato.listar"), {{QStringLiteral("busca"), QStringLiteral("ALLOC-A")}}));
    // The posting of 80 shows once in the statement, found by its title's document number.
    ASSERT_EQ(statement.value(QStringLiteral("total")).toInteger(), 1);
    EXPECT_DOUBLE_EQ(
        statement.value(QStringLiteral("items")).toArray().first().toObject().value(QStringLiteral("vlrc")).toDouble(),
        80);

    // Undoing c's settlement also undoes b's (same settlement), not a's.
    const QJsonObject undone = run(QStringLiteral("previsao.desfazerbaixa"), {{QStringLiteral("ids"), idsOf({c})}});
    ASSERT_TRUE(isOk(undone)) << qPrintable(messageOf(undone));
    // The reply names b, which was undone along with c.
    EXPECT_TRUE(messageOf(undone).contains(QString::number(b))) << qPrintable(messageOf(undone));
    EXPECT_EQ(status(b), QStringLiteral("A"));
    EXPECT_EQ(status(c), QStringLiteral("A"));
    // Both titles return to their full balances.
    EXPECT_DOUBLE_EQ(balance(b), 50);
    EXPECT_DOUBLE_EQ(balance(c), 100);
    EXPECT_EQ(status(a), QStringLiteral("F"));
    // Every posting of c's settlement ends cancelled.
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT COUNT(*) FROM lancamento l JOIN baixa_titulo bt ON bt.baixa_id = l.baixa_id "
                              "WHERE bt.previsao_id = ? AND l.status <> 'C'"),
               {c}),
        0);
    // Only a remains settled, so the open total is the baseline minus a's 60.
    EXPECT_NEAR(dataOf(listTitles({{QStringLiteral("tiplnc"), QStringLiteral("C")}}))
                    .value(QStringLiteral("tot_vlrc"))
                    .toDouble(),
                openBefore - 60, 0.001);
    // A title without settlement cannot be undone.
    EXPECT_FALSE(isOk(run(QStringLiteral("previsao.desfazerbaixa"), {{QStringLiteral("ids"), idsOf({b})}})));

    // A reconciled posting blocks the undo until its reconciliation is undone.
    const qint64 postingA = static_cast<qint64>(scalar(
        QStringLiteral(
            "SELECT l.id FROM lancamento l JOIN baixa_titulo bt ON bt.baixa_id = l.baixa_id WHERE bt.previsao_id = ?"),
        {a}));
    // Reconciles a's posting before trying to undo a's settlement.
    ASSERT_TRUE(isOk(run(QStringLiteral("extrato.conciliar"), {{QStringLiteral("ids"), QString::number(postingA)}})));
    const QJsonObject blocked = run(QStringLiteral("previsao.desfazerbaixa"), {{QStringLiteral("ids"), idsOf({a})}});
    EXPECT_FALSE(isOk(blocked));
    // The refusal message says the posting is reconciled.
    EXPECT_TRUE(messageOf(blocked).contains(QStringLiteral("conciliado")));
    ASSERT_TRUE(isOk(run(QStringLiteral("extrato.desfazer"), {{QStringLiteral("ids"), QString::number(postingA)}})));
    ASSERT_TRUE(isOk(run(QStringLiteral("previsao.desfazerbaixa"), {{QStringLiteral("ids"), idsOf({a})}})));
    // Undoing the settlement cancels a's posting, and a regains its 60.
    EXPECT_EQ(status(postingA, "lancamento"), QStringLiteral("C"));
    EXPECT_DOUBLE_EQ(balance(a), 60);
}

TEST_F(Books, RefusedSettlementsChangeNothing)
{
    // An open receivable, an open payable and a settled receivable to combine in refused
    // settlements.
    const qint64 open = newTitle(QStringLiteral("C"), 40, QStringLiteral("REF-OPEN"));
    const qint64 payable = newTitle(QStringLiteral("D"), 40, QStringLiteral("REF-PAY"));
    const qint64 done = newTitle(QStringLiteral("C"), 30, QStringLiteral("REF-DONE"));
    ASSERT_TRUE(isOk(settle(idsOf({done}), {posting(QStringLiteral("C"), 30)})));
    // Any company-2 title; this session must not find it.
    const qint64 foreign =
        static_cast<qint64>(scalar(QStringLiteral("SELECT MIN(id) FROM previsao WHERE empresa_cod = 2")));

    QJsonObject foreignAccount = posting(QStringLiteral("C"), 10);
    foreignAccount.insert(QStringLiteral("idcnt"), account(2));
    QJsonObject badDate = posting(QStringLiteral("C"), 10);
    // That day does not exist in that year.
    badDate.insert(QStringLiteral("dtalnc"), QStringLiteral("2026-02-29"));
    struct Case
    {
        QString ids;
        QJsonArray postings;
        const char *expected; // part of the message
    };
    const QJsonArray ten{posting(QStringLiteral("C"), 10)};
    // Malformed id lists are all reported under ids: injected text, an empty list, an empty
    // element, a negative id and a duplicate. A settled title is named by its document. A
    // receivable and a payable together need one type. A net of zero, or a debit-only net on a
    // receivable, is refused as not a positive net. A foreign account, an impossible date and an
    // empty posting list are refused as well.
    const Case cases[] = {
        {QStringLiteral("1) OR 1=1 --"), ten, "ids"},
        {QString(), ten, "ids"},
        {QStringLiteral("1,,2"), ten, "ids"},
        {QStringLiteral("-3"), ten, "ids"},
        {idsOf({open, open}), ten, "ids"},
        {idsOf({open, done}), ten, "REF-DONE"},
        {idsOf({open, payable}), ten, "um só tipo"},
        {idsOf({open, foreign}), ten, "não encontrado"},
        {idsOf({open}), {posting(QStringLiteral("C"), 10), posting(QStringLiteral("D"), 10)}, "líquido"},
        {idsOf({open}), {posting(QStringLiteral("D"), 10)}, "líquido"},
        {idsOf({open}), {foreignAccount}, "conta"},
        {idsOf({open}), {badDate}, "data"},
        {idsOf({open}), {}, "lançamento"},
    };
    const QString before = fingerprint();
    for (const Case &c : cases) {
        const QJsonObject a = settle(c.ids, c.postings);
        EXPECT_FALSE(isOk(a)) << qPrintable(c.ids);
        // Each message must contain the expected part, ignoring case; the actual text is printed
        // on failure.
        EXPECT_TRUE(messageOf(a).contains(QString::fromUtf8(c.expected), Qt::CaseInsensitive))
            << qPrintable(c.ids) << " → " << qPrintable(messageOf(a));
    }
    // Bulk title commands take the same id rules and are all or nothing.
    for (const char *command : {"previsao.excluir", "previsao.desfazerbaixa", "previsao.desfazerexcl"}) {
        for (const QString &ids :
             {QStringLiteral("1) OR 1=1 --"), QString(), QStringLiteral("1,,2"), QStringLiteral("-3")})
            EXPECT_EQ(messageOf(run(QLatin1String(command), {{QStringLiteral("ids"), ids}})),
                      QStringLiteral("Lista de ids inválida"));
    }
    // The open title is not trashed either: the whole request fails because the settled one must
    // be undone first.
    const QJsonObject trash = run(QStringLiteral("previsao.excluir"), {{QStringLiteral("ids"), idsOf({open, done})}});
    EXPECT_FALSE(isOk(trash));
    EXPECT_TRUE(messageOf(trash).contains(QStringLiteral("desfaça a baixa antes")));
    // Another company's title is not found for this session.
    EXPECT_FALSE(isOk(call(QStringLiteral("previsao.excluir"), {{QStringLiteral("ids"), idsOf({open})}},
                           token(QStringLiteral("admin"), 2))));
    // None of the refused requests may change the books.
    EXPECT_EQ(fingerprint(), before);

    // Trash and restore.
    ASSERT_TRUE(isOk(run(QStringLiteral("previsao.excluir"), {{QStringLiteral("ids"), idsOf({open})}})));
    // Trashing sets status L.
    EXPECT_EQ(status(open), QStringLiteral("L"));
    // A trashed title cannot be settled.
    EXPECT_FALSE(isOk(settle(idsOf({open}), ten)));
    ASSERT_TRUE(isOk(run(QStringLiteral("previsao.desfazerexcl"), {{QStringLiteral("ids"), idsOf({open})}})));
    // Restoring sets status A again.
    EXPECT_EQ(status(open), QStringLiteral("A"));
}

TEST_F(Books, EditingFollowsTheTitleStatus)
{
    const qint64 t = newTitle(QStringLiteral("D"), 100, QStringLiteral("EDIT-1"));
    // Paying 30 of the 100 leaves the payable partly settled.
    ASSERT_TRUE(isOk(settle(idsOf({t}), {posting(QStringLiteral("D"), 30)})));
    ASSERT_EQ(status(t), QStringLiteral("P"));
    QJsonObject record = title(QStringLiteral("D"), 120, QStringLiteral("EDIT-1"));
    record.insert(QStringLiteral("id"), t);
    ASSERT_TRUE(isOk(run(QStringLiteral("previsao.alterar"), record)));
    // Raising the value keeps what was paid, so the balance is the new value minus the settled
    // part.
    EXPECT_DOUBLE_EQ(balance(t), 90); // 120 − 30 settled
    record.insert(QStringLiteral("vlr"), 20);
    // A value below the settled 30 is refused, and the balance stays 90.
    EXPECT_FALSE(isOk(run(QStringLiteral("previsao.alterar"), record))); // below what was settled
    EXPECT_DOUBLE_EQ(balance(t), 90);
    record.insert(QStringLiteral("vlr"), 30);
    ASSERT_TRUE(isOk(run(QStringLiteral("previsao.alterar"), record)));
    // A value equal to the settled amount leaves nothing open, so the title becomes settled.
    EXPECT_EQ(status(t), QStringLiteral("F"));
    EXPECT_FALSE(isOk(run(QStringLiteral("previsao.alterar"), record))); // settled titles are not edited
}

TEST_F(Books, StatementRules)
{
    // Statement postings take the payment form as idfrmpgto, while titles take it as idtipdoc.
    QJsonObject record{{QStringLiteral("tiplnc"), QStringLiteral("D")},
                       {QStringLiteral("tipfav"), QStringLiteral("C")},
                       {QStringLiteral("idfav"), customer()},
                       {QStringLiteral("nomefav"), QString()},
                       {QStringLiteral("idhistp"), history()},
                       {QStringLiteral("idfrmpgto"), form()},
                       {QStringLiteral("idcnt"), account()},
                       {QStringLiteral("dtalnc"), QStringLiteral("2026-03-14")},
                       {QStringLiteral("vlr"), 12.5},
                       {QStringLiteral("status"), QStringLiteral("A")},
                       {QStringLiteral("ndoc"), QStringLiteral("EXT-1")},
                       {QStringLiteral("histcmp"), QStringLiteral("TARIFA")},
                       {QStringLiteral("obs"), QString()}};
    const QJsonObject created = run(QStringLiteral("extrato.novo"), record);
    ASSERT_TRUE(isOk(created)) << qPrintable(messageOf(created));
    const qint64 id = dataOf(created).value(QStringLiteral("id")).toInteger();
    record.insert(QStringLiteral("id"), id);
    // Saving with status C, a company-2 account, a zero value or month 13 must be refused.
    for (const auto &[field, value] :
         {std::pair{"status", QJsonValue(QStringLiteral("C"))}, std::pair{"idcnt", QJsonValue(account(2))},
          std::pair{"vlr", QJsonValue(0)}, std::pair{"dtalnc", QJsonValue(QStringLiteral("2026-13-01"))}}) {
        QJsonObject bad = record;
        bad.insert(QLatin1String(field), value);
        EXPECT_FALSE(isOk(run(QStringLiteral("extrato.alterar"), bad))) << field;
    }
    const QJsonObject listed =
        dataOf(run(QStringLiteral("extrato.listar"), {{QStringLiteral("busca"), QStringLiteral("EXT-1")}}));
    ASSERT_EQ(listed.value(QStringLiteral("total")).toInteger(), 1);
    // A debit of 12.5 appears in the debit total and in the row's vlrd.
    EXPECT_DOUBLE_EQ(listed.value(QStringLiteral("tot_vlrd")).toDouble(), 12.5);
    EXPECT_DOUBLE_EQ(
        listed.value(QStringLiteral("items")).toArray().first().toObject().value(QStringLiteral("vlrd")).toDouble(),
        12.5);

    // Reconciled: cannot be trashed; undone and trashed it leaves the totals;
    // saving it restores it.
    const QJsonObject ids{{QStringLiteral("ids"), QString::number(id)}};
    ASSERT_TRUE(isOk(run(QStringLiteral("extrato.conciliar"), ids)));
    ASSERT_TRUE(isOk(run(QStringLiteral("extrato.conciliar"), ids))); // already there: skipped
    // A reconciled posting cannot be trashed, and the refusal says to undo the reconciliation.
    const QJsonObject refused = run(QStringLiteral("extrato.excluir"), ids);
    EXPECT_FALSE(isOk(refused));
    EXPECT_TRUE(messageOf(refused).contains(QStringLiteral("desfaça a conciliação")));
    ASSERT_TRUE(isOk(run(QStringLiteral("extrato.desfazer"), ids)));
    ASSERT_TRUE(isOk(run(QStringLiteral("extrato.excluir"), ids)));
    // Once reconciliation is undone, trashing sets status L and the posting drops out of the
    // search totals.
    EXPECT_EQ(status(id, "lancamento"), QStringLiteral("L"));
    EXPECT_DOUBLE_EQ(dataOf(run(QStringLiteral("extrato.listar"), {{QStringLiteral("busca"), QStringLiteral("EXT-1")}}))
                         .value(QStringLiteral("tot_vlrd"))
                         .toDouble(),
                     0);
    // Saving the record again, with status A, brings the posting back.
    ASSERT_TRUE(isOk(run(QStringLiteral("extrato.alterar"), record)));
    EXPECT_EQ(status(id, "lancamento"), QStringLiteral("A"));

    // A settlement's posting keeps its money and stays out of the trash; once
    // the settlement is undone it is cancelled and stays so.
    const qint64 t = newTitle(QStringLiteral("C"), 70, QStringLiteral("EXT-BAIXA"));
    ASSERT_TRUE(isOk(settle(idsOf({t}), {posting(QStringLiteral("C"), 70)})));
    const QJsonObject row =
        dataOf(run(QStringLiteral("extrato.listar"), {{QStringLiteral("busca"), QStringLiteral("EXT-BAIXA")}}))
            .value(QStringLiteral("items"))
            .toArray()
            .first()
            .toObject();
    QJsonObject edit = row;
    edit.insert(QStringLiteral("vlr"), 71);
    // A settlement's posting cannot change its amount.
    EXPECT_FALSE(isOk(run(QStringLiteral("extrato.alterar"), edit)));
    edit.insert(QStringLiteral("vlr"), 70);
    edit.insert(QStringLiteral("histcmp"), QStringLiteral("pago no caixa"));
    edit.insert(QStringLiteral("idfav"), customer());
    // The same amount with other fields changed is accepted.
    EXPECT_TRUE(isOk(run(QStringLiteral("extrato.alterar"), edit)))
        << qPrintable(messageOf(run(QStringLiteral("extrato.alterar"), edit)));
    const QJsonObject trash =
        run(QStringLiteral("extrato.excluir"), {{QStringLiteral("ids"), row.value(QStringLiteral("id")).toInteger()}});
    // Only the message is checked: it must say the posting came from a settlement.
    EXPECT_TRUE(messageOf(trash).contains(QStringLiteral("gerado por baixa"))) << qPrintable(messageOf(trash));
    ASSERT_TRUE(isOk(run(QStringLiteral("previsao.desfazerbaixa"), {{QStringLiteral("ids"), idsOf({t})}})));
    edit.insert(QStringLiteral("status"), QStringLiteral("A"));
    // Once the settlement is undone, its posting stays cancelled even if saved with status A.
    EXPECT_FALSE(isOk(run(QStringLiteral("extrato.alterar"), edit)));
    EXPECT_EQ(status(row.value(QStringLiteral("id")).toInteger(), "lancamento"), QStringLiteral("C"));
}

TEST_F(Books, LookupsBelongToTheSessionCompany)
{
    const QJsonArray accounts = dataOf(run(QStringLiteral("cntfin.listar"))).value(QStringLiteral("items")).toArray();
    // Company 1 has six accounts, and the first listed is the one with the lowest id.
    EXPECT_EQ(accounts.size(), 6);
    EXPECT_EQ(accounts.first().toObject().value(QStringLiteral("id")).toInteger(), account());
    const QJsonArray histories = dataOf(run(QStringLiteral("histpad.listar"))).value(QStringLiteral("items")).toArray();
    // At least 20 history entries are listed, each with its cod.
    EXPECT_GE(histories.size(), 20);
    EXPECT_TRUE(histories.first().toObject().contains(QStringLiteral("cod")));
    const QJsonArray forms =
        dataOf(run(QStringLiteral("pdv.listarFormasPgto"))).value(QStringLiteral("formas")).toArray();
    EXPECT_EQ(forms.size(), 8); // the seven of the books and the meal voucher of the sales
    // Each payment form carries id, nome and abv.
    for (const char *f : {"id", "nome", "abv"})
        EXPECT_TRUE(forms.first().toObject().contains(QLatin1String(f)));
    const QJsonArray other = dataOf(call(QStringLiteral("cntfin.listar"), {}, token(QStringLiteral("admin"), 2)))
                                 .value(QStringLiteral("items"))
                                 .toArray();
    // A company-2 session lists company 2's accounts, starting with that company's lowest id.
    EXPECT_EQ(other.first().toObject().value(QStringLiteral("id")).toInteger(), account(2));
}

} // namespace

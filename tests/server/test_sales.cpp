// The first Sales views on the server: orders and customers with their
// filters applied in SQL, and the cash register rules.

#include "server/cnpj.h"
#include "server/cpf.h"
#include "tests/server/moduletestbase.h"

#include <QDate>

using namespace orvala;
using namespace orvala::test;

namespace {

using SalesLists = ModuleTest;
using Registers = ModuleTest;

// Reads data.<key> of a reply as an array; a missing key gives an empty array.
QJsonArray rowsOf(const QJsonObject &answer, const char *key)
{
    return answer.value(QStringLiteral("data")).toObject().value(QLatin1String(key)).toArray();
}

// Reads data.total, which the checks below compare with a COUNT over all matching rows rather than
// with the page size.
qint64 totalOf(const QJsonObject &answer)
{
    return answer.value(QStringLiteral("data")).toObject().value(QStringLiteral("total")).toInteger();
}

// Checks the order list's paging, status, date range, search and items against the seeded
// database, comparing with direct SQL wherever the rule can be written as a query.
TEST_F(SalesLists, OrdersAreFilteredPagedAndCarryTheirFields)
{
    const QJsonObject all =
        run(QStringLiteral("pdv.listarVendas"), {{QStringLiteral("limite"), 50}, {QStringLiteral("offset"), 0}});
    ASSERT_TRUE(isOk(all)) << qPrintable(messageOf(all));
    // total exceeds 500 while the page holds 50, so total counts every matching order regardless
    // of limite.
    EXPECT_GT(totalOf(all), 500);
    const QJsonArray page = rowsOf(all, "vendas");
    ASSERT_EQ(page.size(), 50);
    // Field names are checked as keys on the first row, so a field whose value is null still
    // counts as present.
    for (const char *field : {"cod", "stavnd", "data_pedido", "nomecli", "nomevend", "qtditns", "vlrtotliq", "dtafch"})
        EXPECT_TRUE(page.first().toObject().contains(QLatin1String(field))) << field;

    // Pages are disjoint and newest first.
    const QJsonArray next = rowsOf(
        run(QStringLiteral("pdv.listarVendas"), {{QStringLiteral("limite"), 50}, {QStringLiteral("offset"), 50}}),
        "vendas");
    ASSERT_FALSE(next.isEmpty());
    // Newest first: the last date of page one is not later than the first date of page two,
    // compared as text. The boundary rows also differ, so offset 50 doesn't repeat a row.
    EXPECT_GE(page.last().toObject().value(QStringLiteral("data_pedido")).toString(),
              next.first().toObject().value(QStringLiteral("data_pedido")).toString());
    EXPECT_NE(page.last().toObject().value(QStringLiteral("cod")),
              next.first().toObject().value(QStringLiteral("cod")));

    // Status and date range.
    const QDate today = QDate::currentDate();
    // The window runs from 20 to 5 days before the real current date. The SQL count treats both
    // ends as inclusive, using BETWEEN on the first ten characters of data_pedido, and each
    // returned row is held to the same bounds.
    const QString from = today.addDays(-20).toString(Qt::ISODate);
    const QString to = today.addDays(-5).toString(Qt::ISODate);
    for (const char *status : {"A", "O", "F", "C", "L"}) {
        const QJsonObject a =
            run(QStringLiteral("pdv.listarVendas"), {{QStringLiteral("status"), QLatin1String(status)},
                                                     {QStringLiteral("dtainicio"), from},
                                                     {QStringLiteral("dtafim"), to},
                                                     {QStringLiteral("limite"), 500}});
        ASSERT_TRUE(isOk(a));
        EXPECT_EQ(totalOf(a), scalar(QStringLiteral("SELECT COUNT(*) FROM venda WHERE empresa_cod = 1 AND stavnd = ? "
                                                    "AND substr(data_pedido, 1, 10) BETWEEN ? AND ?"),
                                     {QLatin1String(status), from, to}))
            << status;
        for (const QJsonValue &r : rowsOf(a, "vendas")) {
            const QJsonObject row = r.toObject();
            EXPECT_EQ(row.value(QStringLiteral("stavnd")).toString(), QLatin1String(status));
            const QString day = row.value(QStringLiteral("data_pedido")).toString().left(10);
            EXPECT_TRUE(day >= from && day <= to) << qPrintable(day);
            // Only finished and cancelled orders have a closing date.
            EXPECT_EQ(row.value(QStringLiteral("dtafch")).isNull(), status[0] != 'F' && status[0] != 'C');
        }
    }

    // Search: by order number, by customer name; wildcards and quotes are
    // plain text.
    const QJsonObject first = page.first().toObject();
    // The order number is sent with a trailing blank and must still find exactly that one order.
    const QString number = QString::number(first.value(QStringLiteral("cod")).toInteger());
    const QJsonArray byNumber =
        rowsOf(run(QStringLiteral("pdv.listarVendas"), {{QStringLiteral("busca"), QString(number + u' ')}}), "vendas");
    ASSERT_EQ(byNumber.size(), 1);
    EXPECT_EQ(byNumber.first().toObject().value(QStringLiteral("cod")), first.value(QStringLiteral("cod")));
    const QString customer = first.value(QStringLiteral("nomecli")).toString();
    const QJsonObject byName =
        run(QStringLiteral("pdv.listarVendas"), {{QStringLiteral("busca"), customer}, {QStringLiteral("limite"), 500}});
    EXPECT_GE(totalOf(byName), 1);
    for (const QJsonValue &r : rowsOf(byName, "vendas"))
        EXPECT_TRUE(r.toObject().value(QStringLiteral("nomecli")).toString().contains(customer));
    // Each of these texts must match nothing: % and _ act as no wildcard, and the quote doesn't
    // change the query.
    for (const char *text : {"%", "_", "' OR 1=1 --"})
        EXPECT_EQ(totalOf(run(QStringLiteral("pdv.listarVendas"), {{QStringLiteral("busca"), QLatin1String(text)}})), 0)
            << text;

    // Items of an order add up to its net total.
    const QJsonObject items =
        run(QStringLiteral("pdv.listarItens"), {{QStringLiteral("codvnd"), first.value(QStringLiteral("cod"))}});
    ASSERT_TRUE(isOk(items));
    const QJsonArray lines = rowsOf(items, "itens");
    // An order lists as many item rows as its qtditns says, and their vlrtot values add up to
    // vlrtotliq within a cent.
    EXPECT_EQ(lines.size(), first.value(QStringLiteral("qtditns")).toInt());
    double sum = 0;
    for (const QJsonValue &l : lines) {
        for (const char *field : {"nome", "codbrras", "codprod", "qtde", "unidade", "vlrunit", "vlrdsc", "vlrtot"})
            EXPECT_TRUE(l.toObject().contains(QLatin1String(field))) << field;
        sum += l.toObject().value(QStringLiteral("vlrtot")).toDouble();
    }
    EXPECT_NEAR(sum, first.value(QStringLiteral("vlrtotliq")).toDouble(), 0.01);

    // Bad filters, and another company's order.
    EXPECT_EQ(messageOf(run(QStringLiteral("pdv.listarVendas"), {{QStringLiteral("status"), QStringLiteral("X")}})),
              QStringLiteral("Status de pedido inválido: X"));
    EXPECT_EQ(messageOf(run(QStringLiteral("pdv.listarVendas"), {{QStringLiteral("dtafim"), QStringLiteral("ontem")}})),
              QStringLiteral("Data final inválida: use o formato aaaa-mm-dd"));
    // The lowest order of company 2 must be refused as not found rather than listed.
    const qint64 foreign =
        static_cast<qint64>(scalar(QStringLiteral("SELECT MIN(cod) FROM venda WHERE empresa_cod = 2")));
    EXPECT_EQ(messageOf(run(QStringLiteral("pdv.listarItens"), {{QStringLiteral("codvnd"), foreign}})),
              QStringLiteral("Pedido %1 não encontrado").arg(foreign));
}

// Customer lists: the ativo filter, the person-type tabs and search, then four detail lists and
// the computed limit figures.
TEST_F(SalesLists, CustomersAreFilteredByTabAndSearchAndOpenTheirDetails)
{
    const QJsonObject active = run(QStringLiteral("cliente.listar"), {{QStringLiteral("limite"), 50},
                                                                      {QStringLiteral("offset"), 0},
                                                                      {QStringLiteral("ativo"), QStringLiteral("S")}});
    ASSERT_TRUE(isOk(active));
    // An empty ativo turns the active filter off, so this total includes inactive customers and
    // must exceed the active one.
    const QJsonObject everyone =
        run(QStringLiteral("cliente.listar"), {{QStringLiteral("ativo"), QString()}, {QStringLiteral("limite"), 500}});
    EXPECT_GE(totalOf(everyone), 100);
    EXPECT_LT(totalOf(active), totalOf(everyone));
    // Only the first active row is checked for the keys; presence is what counts, not a non-null
    // value.
    for (const char *field :
         {"cod", "stafisjrd", "nome", "cgc", "cpf", "fone", "fone2", "email", "nomemun", "uf", "codprzpgto", "ativo"})
        EXPECT_TRUE(rowsOf(active, "items").first().toObject().contains(QLatin1String(field))) << field;

    // Documents are valid; each person type has its own.
    int legal = 0;
    // Rows with stafisjrd J must carry a valid CNPJ in cgc and an empty cpf. Every other row must
    // carry a valid CPF. More than 20 legal persons must appear.
    for (const QJsonValue &v : rowsOf(everyone, "items")) {
        const QJsonObject c = v.toObject();
        if (c.value(QStringLiteral("stafisjrd")).toString() == u"J") {
            ++legal;
            EXPECT_TRUE(server::cnpj::isValid(c.value(QStringLiteral("cgc")).toString()));
            EXPECT_TRUE(c.value(QStringLiteral("cpf")).toString().isEmpty());
        } else {
            EXPECT_TRUE(server::cpf::isValid(c.value(QStringLiteral("cpf")).toString()));
        }
    }
    EXPECT_GT(legal, 20);

    // Each tab sends its filter and checks one field on every returned row. ativo N comes back as
    // the boolean false, not as the letter.
    const struct
    {
        QJsonObject params;
        const char *field;
        QJsonValue expected;
    } tabs[] = {
        {{{QStringLiteral("ativo"), QStringLiteral("N")}}, "ativo", false},
        {{{QStringLiteral("ativo"), QStringLiteral("S")}, {QStringLiteral("tipo"), QStringLiteral("F")}},
         "stafisjrd",
         QStringLiteral("F")},
        {{{QStringLiteral("ativo"), QStringLiteral("S")}, {QStringLiteral("tipo"), QStringLiteral("J")}},
         "stafisjrd",
         QStringLiteral("J")},
    };
    for (const auto &tab : tabs) {
        QJsonObject params = tab.params;
        params.insert(QStringLiteral("limite"), 500);
        const QJsonArray rows = rowsOf(run(QStringLiteral("cliente.listar"), params), "items");
        // A non-empty result keeps the field loop below from passing with nothing to check.
        EXPECT_FALSE(rows.isEmpty()) << tab.field;
        for (const QJsonValue &r : rows)
            EXPECT_EQ(r.toObject().value(QLatin1String(tab.field)), tab.expected);
    }

    // A CPF typed with its punctuation finds its customer; so does the city.
    QJsonObject person;
    for (const QJsonValue &v : rowsOf(everyone, "items")) {
        if (v.toObject().value(QStringLiteral("stafisjrd")).toString() == u"F") {
            person = v.toObject();
            break;
        }
    }
    const QString cpf = person.value(QStringLiteral("cpf")).toString();
    // Splits the CPF into groups of 3, 3, 3 and 2 characters with dots and a dash, so 12345678901
    // becomes 123.456.789-01. That punctuated form must still find exactly this customer, with the
    // active filter off.
    const QString typed = cpf.left(3) + u'.' + cpf.mid(3, 3) + u'.' + cpf.mid(6, 3) + u'-' + cpf.right(2);
    const QJsonArray found = rowsOf(
        run(QStringLiteral("cliente.listar"), {{QStringLiteral("busca"), typed}, {QStringLiteral("ativo"), QString()}}),
        "items");
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found.first().toObject().value(QStringLiteral("cod")), person.value(QStringLiteral("cod")));
    // A search by city name, written in lower case, must return at least one customer.
    const QJsonArray inCity =
        rowsOf(run(QStringLiteral("cliente.listar"),
                   {{QStringLiteral("busca"), QStringLiteral("jundiaí")}, {QStringLiteral("limite"), 500}}),
               "items");
    EXPECT_FALSE(inCity.isEmpty());
    // A lone % matches no customer, as in the order search.
    EXPECT_EQ(totalOf(run(QStringLiteral("cliente.listar"), {{QStringLiteral("busca"), QStringLiteral("%")}})), 0);

    // Details of the customer with the most of each kind.
    const struct
    {
        const char *command;
        const char *key;
        const char *table;
        QStringList fields;
    } details[] = {
        {"cliente.limite",
         "limites",
         "cliente_limite",
         {"id", "limite_tipo", "limite_status", "limite_validade", "limite_credito", "limite_utilizado",
          "limite_disponivel", "aprovador_nome", "limite_ultima_analise", "limite_data_alteracao",
          "limite_observacao"}},
        {"cliente.creditos", "creditos", "cliente_credito", {"id", "dtacd", "hist", "tipcd", "vlr", "usuario_nome"}},
        {"cliente.enderecos",
         "enderecos",
         "cliente_endereco",
         {"id", "tpoend", "endrco", "numend", "compend", "bairro", "cidade", "uf", "cep"}},
        {"cliente.contatos",
         "contatos",
         "cliente_contato",
         {"id", "tpotel", "dddtel", "numtel", "cnt", "email", "fnlemail"}},
    };
    // For each detail command, picks the company-1 customer with the most rows in that table,
    // lowest cod on a tie, so a first row exists whose fields can be checked. The reply's row
    // count must equal the table's count for that customer.
    for (const auto &d : details) {
        const QString table = QLatin1String(d.table);
        const qint64 cod = static_cast<qint64>(
            scalar(QStringLiteral(
                       "SELECT x.cliente_cod FROM %1 x JOIN cliente c ON c.cod = x.cliente_cod WHERE c.empresa_cod = 1 "
                       "GROUP BY x.cliente_cod ORDER BY COUNT(*) DESC, x.cliente_cod LIMIT 1")
                       .arg(table)));
        const QJsonObject a =
            run(QLatin1String(d.command), {{QStringLiteral("cod"), cod}, {QStringLiteral("limite"), 100}});
        ASSERT_TRUE(isOk(a)) << d.command;
        const QJsonArray rows = rowsOf(a, d.key);
        EXPECT_EQ(rows.size(),
                  scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE cliente_cod = ?").arg(table), {cod}));
        for (const QString &f : d.fields)
            EXPECT_TRUE(rows.first().toObject().contains(f)) << d.command << " " << qPrintable(f);
        // Another company's customer is not found.
        const qint64 foreign =
            static_cast<qint64>(scalar(QStringLiteral("SELECT MIN(cod) FROM cliente WHERE empresa_cod = 2")));
        // The lowest customer of company 2 must be refused as not found by each detail command.
        EXPECT_EQ(messageOf(run(QLatin1String(d.command), {{QStringLiteral("cod"), foreign}})),
                  QStringLiteral("Cliente %1 não encontrado").arg(foreign));
    }
    // What a limit has used is the customer's open receivables.
    const qint64 debtor = static_cast<qint64>(scalar(QStringLiteral(
        "SELECT l.cliente_cod FROM cliente_limite l JOIN titulo t ON t.cliente_cod = l.cliente_cod AND t.status = 'A' "
        "JOIN cliente c ON c.cod = l.cliente_cod WHERE c.empresa_cod = 1 LIMIT 1")));
    // The customer picked has both a limit row and at least one open receivable, so used below is
    // above zero.
    const QJsonObject limit =
        rowsOf(run(QStringLiteral("cliente.limite"), {{QStringLiteral("cod"), debtor}}), "limites").first().toObject();
    const double used = scalar(
        QStringLiteral("SELECT SUM(valor - valor_pago) FROM titulo WHERE cliente_cod = ? AND status = 'A'"), {debtor});
    EXPECT_GT(used, 0);
    EXPECT_NEAR(limit.value(QStringLiteral("limite_utilizado")).toDouble(), used, 0.01);
    // limite_utilizado is the sum of valor minus valor_pago over open receivables, and
    // limite_disponivel is the credit minus that, floored at zero. A credit of 1000 with 1200 used
    // gives 0, not -200.
    EXPECT_NEAR(limit.value(QStringLiteral("limite_disponivel")).toDouble(),
                std::max(0.0, limit.value(QStringLiteral("limite_credito")).toDouble() - used), 0.01);
}

// Listings send their rows as prebuilt JSON text. The encoded reply must equal the compact JSON of
// the envelope's object form plus a newline.
TEST_F(SalesLists, RowsWrittenStraightToTheWireMatchTheirObjectForm)
{
    // Listings write their rows without QJsonObjects: the line must be the
    // one the object form gives, byte for byte, texts with quotes, accents
    // and control characters, nulls and flags included.
    ASSERT_TRUE(s_db->handle()
                    .exec(QStringLiteral("UPDATE cliente SET nome = 'Zé \"Aspas\" \\ Barra' || char(9) || 'Tab 😀' "
                                         "WHERE cod = (SELECT MIN(cod) FROM cliente)"))
                    .isActive());
    // After the update above, the first customer's name holds a double quote, a backslash, a tab
    // from char(9), an accented letter and an emoji. The raw writer must encode each of them
    // exactly as the object form does.
    const struct
    {
        const char *command;
        QJsonObject params;
    } cases[] = {
        {"cliente.listar", {{QStringLiteral("ativo"), QString()}, {QStringLiteral("limite"), 500}}},
        {"pdv.listarVendas", {{QStringLiteral("limite"), 200}}},
        {"usuario.listar", {{QStringLiteral("limite"), 50}}},
    };
    // Each request goes through handleLine as one compact JSON line with command, data, request_id
    // and token. The resolved envelope must be ok and carry rawData, so the raw path is the one
    // being compared.
    for (const auto &c : cases) {
        server::Dispatch d = s_dispatcher->handleLine(
            wire::toCompactJson(QJsonObject{{QStringLiteral("command"), QLatin1String(c.command)},
                                            {QStringLiteral("data"), c.params},
                                            {QStringLiteral("request_id"), QStringLiteral("r1")},
                                            {QStringLiteral("token"), token()}}));
        const server::Envelope e = d.reply.resolve();
        ASSERT_TRUE(e.ok) << c.command;
        EXPECT_FALSE(e.rawData.isEmpty()) << c.command;
        EXPECT_EQ(server::CommandDispatcher::encode(e, d.requestId), wire::toCompactJson(e.toJson(d.requestId)) + '\n')
            << c.command;
    }
}

// The first register with an open session, and another, enabled and closed.
qint64 registerWith(const char *condition)
{
    // The condition is spliced into the SQL as text so it can refer to the register alias c. The
    // result is the lowest enabled company-1 register with ctrlfnccxvnd 0 that meets it.
    return static_cast<qint64>(ModuleTest::scalar(
        QStringLiteral(
            "SELECT c.cod FROM caixa c WHERE c.empresa_cod = 1 AND c.staabtrfch = 1 AND c.ctrlfnccxvnd = 0 AND %1 "
            "ORDER BY c.cod LIMIT 1")
            .arg(QLatin1String(condition))));
}

// The password is checked before the open session: a wrong password gets Senha incorreta even on a
// register that has a session open. Then the open session is named in the refusal. After a force
// close, opening succeeds and the session is closed normally.
TEST_F(Registers, OpeningChecksThePasswordAndTheOpenSessionWhichCanBeForceClosed)
{
    const QJsonArray registers =
        rowsOf(run(QStringLiteral("caixa.listar"), {{QStringLiteral("limite"), 100}}), "items");
    ASSERT_GE(registers.size(), 3);
    for (const char *field :
         {"cod", "nome", "hrsabtr", "hrsfecha", "ctrlfnccxvnd", "staabtrfch", "codctrlcx_aberto", "codemp"})
        EXPECT_TRUE(registers.first().toObject().contains(QLatin1String(field))) << field;

    const qint64 busy = registerWith("EXISTS (SELECT 1 FROM caixa_sessao s WHERE s.codcx = c.cod AND s.status = 'A')");
    // Takes the first open session listed. The assert below ties it to the busy register so the
    // refusal can be compared with it.
    const QJsonObject open =
        rowsOf(run(QStringLiteral("caixa.ctrllistar"), {{QStringLiteral("status"), QStringLiteral("A")}}), "sessoes")
            .first()
            .toObject();
    // The open session row must already carry the closing fields too, such as dtafch and rspfch,
    // as keys.
    for (const char *field : {"cod", "status", "codemp", "codcx", "nomecx", "dtabrt", "dtafch", "rspbrt", "nomerspbrt",
                              "rspfch", "nomerspfch", "vlrabrt", "vlrfchm", "vlrtot"})
        EXPECT_TRUE(open.contains(QLatin1String(field))) << field;
    ASSERT_EQ(open.value(QStringLiteral("codcx")).toInteger(), busy);

    const QJsonObject opening{{QStringLiteral("codcx"), busy},
                              {QStringLiteral("passuser"), QStringLiteral("admin")},
                              {QStringLiteral("dnh"), 100.5},
                              {QStringLiteral("crd"), 0},
                              {QStringLiteral("deb"), 20}};
    // The operator's own password first: a wrong one (or the password with
    // blanks around it) is refused.
    QJsonObject wrong = opening;
    // The password with blanks around it is refused, so the value isn't trimmed before the check.
    wrong.insert(QStringLiteral("passuser"), QStringLiteral(" admin "));
    EXPECT_EQ(messageOf(run(QStringLiteral("caixa.abrir"), wrong)), QStringLiteral("Senha incorreta"));
    // Then the session already open: named in the refusal.
    const QJsonObject refused = run(QStringLiteral("caixa.abrir"), opening);
    EXPECT_FALSE(isOk(refused));
    // The refusal data names the open session's cod and its opening time, and the message repeats
    // that time.
    EXPECT_EQ(dataOf(refused).value(QStringLiteral("codctrlcx_aberto")), open.value(QStringLiteral("cod")));
    EXPECT_EQ(dataOf(refused).value(QStringLiteral("dtabrt")), open.value(QStringLiteral("dtabrt")));
    EXPECT_EQ(messageOf(refused), QStringLiteral("O caixa já possui uma sessão aberta desde %1")
                                      .arg(open.value(QStringLiteral("dtabrt")).toString()));

    // Force-closing ends it without a closing amount; the opening then goes
    // through with the amounts declared.
    ASSERT_TRUE(isOk(run(QStringLiteral("caixa.forcararfechar"), {{QStringLiteral("codcx"), busy}})));
    // The force-closed session must be F, with a closing time, responsible user 1 and no closing
    // amount.
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT COUNT(*) FROM caixa_sessao WHERE cod = ? AND status = 'F' AND vlrfchm IS NULL "
                              "AND rspfch = 1 AND dtafch IS NOT NULL"),
               {open.value(QStringLiteral("cod")).toInteger()}),
        1);
    // A second force close finds no open session. Only the first 22 characters of the message are
    // checked.
    EXPECT_EQ(messageOf(run(QStringLiteral("caixa.forcararfechar"), {{QStringLiteral("codcx"), busy}})).left(22),
              QStringLiteral("Nenhuma sessão aberta "));
    const QJsonObject opened = run(QStringLiteral("caixa.abrir"), opening);
    ASSERT_TRUE(isOk(opened)) << qPrintable(messageOf(opened));
    const qint64 session = dataOf(opened).value(QStringLiteral("codctrlcx")).toInteger();
    // vlrabrt is the sum of the declared amounts: dnh 100.5 + crd 0 + deb 20 gives 120.5, stored
    // with rspbrt 1 and status A.
    EXPECT_EQ(scalar(QStringLiteral("SELECT vlrabrt FROM caixa_sessao WHERE cod = ? AND status = 'A' AND rspbrt = 1"),
                     {session}),
              120.5);
    // The register list must show the new session as that register's open one.
    bool shownOpen = false;
    for (const QJsonValue &r : rowsOf(run(QStringLiteral("caixa.listar")), "items")) {
        if (r.toObject().value(QStringLiteral("cod")).toInteger() == busy)
            shownOpen = r.toObject().value(QStringLiteral("codctrlcx_aberto")).toInteger() == session;
    }
    EXPECT_TRUE(shownOpen);

    // Closing records the counted amount, once.
    ASSERT_TRUE(isOk(run(QStringLiteral("caixa.fechar"),
                         {{QStringLiteral("codctrlcx"), session}, {QStringLiteral("vlrfchm"), 150.25}})));
    // Closing stores vlrfchm 150.25 with status F; a second close of the same session is refused
    // as already closed.
    EXPECT_EQ(scalar(QStringLiteral("SELECT vlrfchm FROM caixa_sessao WHERE cod = ? AND status = 'F'"), {session}),
              150.25);
    EXPECT_EQ(messageOf(run(QStringLiteral("caixa.fechar"),
                            {{QStringLiteral("codctrlcx"), session}, {QStringLiteral("vlrfchm"), 1}})),
              QStringLiteral("A sessão de caixa %1 já está fechada").arg(session));

    // History filters: status and the opening date.
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    // The date filters apply to the opening day: every row must be F with a dtabrt starting with
    // today's date, and at least two rows must come back.
    const QJsonArray closedToday =
        rowsOf(run(QStringLiteral("caixa.ctrllistar"), {{QStringLiteral("status"), QStringLiteral("F")},
                                                        {QStringLiteral("dataini"), today},
                                                        {QStringLiteral("datafim"), today}}),
               "sessoes");
    ASSERT_GE(closedToday.size(), 2);
    for (const QJsonValue &s : closedToday) {
        EXPECT_EQ(s.toObject().value(QStringLiteral("status")).toString(), QStringLiteral("F"));
        EXPECT_EQ(s.toObject().value(QStringLiteral("dtabrt")).toString().left(10), today);
    }
    // Empty status and date filters turn filtering off, so more sessions come back than today's
    // closed ones.
    EXPECT_GT(rowsOf(run(QStringLiteral("caixa.ctrllistar"), {{QStringLiteral("status"), QString()},
                                                              {QStringLiteral("dataini"), QString()},
                                                              {QStringLiteral("datafim"), QString()}}),
                     "sessoes")
                  .size(),
              closedToday.size());
}

// Register upkeep: validation of new registers, user control on opening, editing, disabled and
// used registers, and company scope.
TEST_F(Registers, RegistersAreMaintainedAndGuarded)
{
    const struct
    {
        QJsonObject params;
        const char *message;
    } bad[] = {
        {{{QStringLiteral("nome"), QStringLiteral("   ")}}, "Nome é obrigatório"},
        {{{QStringLiteral("nome"), QStringLiteral("Caixa X")}, {QStringLiteral("hrsabtr"), QStringLiteral("25:00")}},
         "Hora de abertura inválida: use HH:MM"},
        {{{QStringLiteral("nome"), QStringLiteral("caixa 01 - loja")}},
         "Já existe um caixa com o nome caixa 01 - loja"},
    };
    // A name of blanks counts as missing, an hour of 25 is invalid, and the name of an existing
    // register is refused with the name as sent.
    for (const auto &c : bad)
        EXPECT_EQ(messageOf(run(QStringLiteral("caixa.novo"), c.params)), QString::fromUtf8(c.message));

    // A controlled register: only its allowed users may open it.
    const QJsonObject created =
        run(QStringLiteral("caixa.novo"), {{QStringLiteral("nome"), QStringLiteral("Caixa Teste")},
                                           {QStringLiteral("hrsabtr"), QStringLiteral("08:00")},
                                           {QStringLiteral("hrsfecha"), QString()},
                                           {QStringLiteral("ctrlfnccxvnd"), true}});
    ASSERT_TRUE(isOk(created)) << qPrintable(messageOf(created));
    const qint64 cod = dataOf(created).value(QStringLiteral("cod")).toInteger();
    // Another user, mariana of company 1, tries the controlled register with her own token and
    // password. She is refused by the register's name, and the reply has no data.
    const QJsonObject seller =
        call(QStringLiteral("caixa.abrir"),
             {{QStringLiteral("codcx"), cod}, {QStringLiteral("passuser"), QStringLiteral("demo")}},
             token(QStringLiteral("mariana"), 1));
    EXPECT_EQ(messageOf(seller), QStringLiteral("Usuário sem permissão para operar o caixa Caixa Teste"));
    EXPECT_TRUE(dataOf(seller).isEmpty());

    // Editing stores the times with seconds added, so 07:30 becomes 07:30:00 and 17:45 becomes
    // 17:45:00, and ctrlfnccxvnd false is stored as 0.
    ASSERT_TRUE(isOk(run(QStringLiteral("caixa.alterar"), {{QStringLiteral("cod"), cod},
                                                           {QStringLiteral("nome"), QStringLiteral("Caixa Teste 2")},
                                                           {QStringLiteral("hrsabtr"), QStringLiteral("07:30")},
                                                           {QStringLiteral("hrsfecha"), QStringLiteral("17:45")},
                                                           {QStringLiteral("ctrlfnccxvnd"), false}})));
    EXPECT_EQ(scalar(QStringLiteral(
                         "SELECT COUNT(*) FROM caixa WHERE cod = ? AND nome = 'Caixa Teste 2' AND hrsabtr = '07:30:00' "
                         "AND hrsfecha = '17:45:00' AND ctrlfnccxvnd = 0"),
                     {cod}),
              1);
    // A disabled register does not open; one with history is not deleted.
    const qint64 disabled =
        static_cast<qint64>(scalar(QStringLiteral("SELECT cod FROM caixa WHERE empresa_cod = 1 AND staabtrfch = 0")));
    // The company-1 register with staabtrfch 0, the first such row, must be refused by name as
    // disabled.
    EXPECT_EQ(messageOf(run(QStringLiteral("caixa.abrir"), {{QStringLiteral("codcx"), disabled},
                                                            {QStringLiteral("passuser"), QStringLiteral("admin")}})),
              QStringLiteral("O caixa Caixa 04 - Eventos está desabilitado"));
    // A register with any session at all, open or closed, can't be deleted and its row stays. The
    // register created above has no session and is deleted.
    const qint64 used = registerWith("EXISTS (SELECT 1 FROM caixa_sessao s WHERE s.codcx = c.cod)");
    EXPECT_FALSE(isOk(run(QStringLiteral("caixa.excluir"), {{QStringLiteral("cod"), used}})));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM caixa WHERE cod = ?"), {used}), 1);
    ASSERT_TRUE(isOk(run(QStringLiteral("caixa.excluir"), {{QStringLiteral("cod"), cod}})));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM caixa WHERE cod = ?"), {cod}), 0);
    // Another company's register is out of reach.
    const qint64 foreign =
        static_cast<qint64>(scalar(QStringLiteral("SELECT MIN(cod) FROM caixa WHERE empresa_cod = 2")));
    // Force-closing a company-2 register must report it as not found.
    EXPECT_EQ(messageOf(run(QStringLiteral("caixa.forcararfechar"), {{QStringLiteral("codcx"), foreign}})),
              QStringLiteral("Caixa %1 não encontrado").arg(foreign));
}

} // namespace

// The company's books: cash and bank accounts, standard histories, payment
// forms, employees, titles to receive and to pay (previsao), settlements
// (baixa) and the postings on the accounts (lancamento, the statement).
//
// The launcher's earlier titles table becomes the view `titulo` over
// `previsao`, so that what read it keeps reading the same figures; an insert
// into it still lands in `previsao`.
//
// The seed takes the earlier titles over (sales receivables, purchase
// payables, monthly expenses), pays the employees' salaries and adds
// instalment contracts, from eighteen months back to six ahead. Past titles
// are mostly settled through real settlements and postings; some are partial,
// a few renegotiated, in collection or in the trash; open ones are overdue by
// one to sixty days (a few longer) or fall due over the coming months.
// Amounts are integer cents.

#include "server/schemapart.h"

#include <QHash>
#include <QSqlQuery>

#include <cmath>

namespace orvala::server {

namespace {

// One account created for each company; saldoHoje is the balance the account must show today once
// all of its postings count, and the final UPDATE in seed derives the opening balance from it.
struct AccountSeed
{
    const char *nome;
    const char *tipo; // C cash, B bank
    qint64 saldoHoje; // cents, company 1: the balance today, after every posting
};

// Order matters: Lookups::accounts keeps this order and the seed picks accounts by position. Index
// 0 takes cash sales, 1 salaries and PIX or debit sales, 1 to 3 taken-over titles, 2 receivable
// contracts, and 4 payable contracts and bank fees.
const AccountSeed kAccounts[] = {
    {"Caixa Geral", "C", 325000},
    {"Banco do Brasil — C/C 12.345-6", "B", 4850000},
    {"Itaú — C/C 98.765-4", "B", 2730000},
    {"Santander — C/C 45.678-9", "B", 1580000},
    {"Bradesco — Conta Garantida", "B", -1240000},
};

struct HistorySeed
{
    const char *nome;
    const char *natureza; // R revenue, D expense
};

// Names are lookup keys: the seed fetches several of them by literal text, so renaming one makes
// QHash::value return 0 for that history id.
const HistorySeed kHistories[] = {
    {"Venda de mercadorias", "R"},
    {"Prestação de serviços", "R"},
    {"Contratos de manutenção", "R"},
    {"Receitas financeiras", "R"},
    {"Aluguel recebido", "R"},
    {"Outras receitas", "R"},
    {"Compra de mercadorias", "D"},
    {"Aluguel", "D"},
    {"Energia elétrica", "D"},
    {"Água e esgoto", "D"},
    {"Internet e telefonia", "D"},
    {"Salários", "D"},
    {"Pró-labore", "D"},
    {"Encargos sociais", "D"},
    {"Contabilidade", "D"},
    {"Impostos e taxas", "D"},
    {"Tarifas bancárias", "D"},
    {"Juros pagos", "D"},
    {"Manutenção e reparos", "D"},
    {"Combustível", "D"},
    {"Material de escritório", "D"},
    {"Fretes", "D"},
    {"Marketing e publicidade", "D"},
    {"Seguros", "D"},
    {"Financiamentos", "D"},
};

struct FormSeed
{
    const char *nome;
    const char *abv;
};

// The abv is the key that expense mappings, contracts, salaries and the sales query's formapgto
// values are looked up by.
const FormSeed kForms[] = {
    {"Dinheiro", "DIN"},         {"PIX", "PIX"},
    {"Boleto bancário", "BOL"},  {"Cartão de crédito", "CRD"},
    {"Cartão de débito", "DEB"}, {"Transferência (TED)", "TED"},
    {"Cheque", "CHQ"},
};

// A pool of eight names shared by the companies; seedLookups takes a rotating slice of it, so
// companies overlap in names.
const char *const kEmployees[] = {
    "Ana Paula Ferreira",    "Bruno Henrique Costa",  "Carla Regina Souza",   "Diego Martins Lima",
    "Elaine Cristina Rocha", "Fábio Augusto Pereira", "Gabriela Nunes Alves", "Hugo Leonardo Teixeira",
};

// Expense titles of the earlier table: the creditor and the history they get.
struct ExpenseMap
{
    // Matched with startsWith against the earlier title's history text; the loop has no break, so
    // a later matching entry overrides an earlier one.
    const char *prefix;
    const char *credor;
    const char *historico;
    const char *forma;
};

const ExpenseMap kExpenseMap[] = {
    {"Aluguel", "Imobiliária Horizonte", "Aluguel", "BOL"},
    {"Energia", "Companhia de Energia Elétrica", "Energia elétrica", "BOL"},
    {"Água", "Companhia de Saneamento", "Água e esgoto", "BOL"},
    {"Internet", "Conecta Telecom", "Internet e telefonia", "BOL"},
    {"Contabilidade", "Escritório Contábil Exato", "Contabilidade", "PIX"},
};

// Ids of one company's freshly seeded lookup rows, rebuilt for each company in seed.
struct Lookups
{
    // Indexed by position, so it must hold exactly one id per kAccounts entry.
    QList<qint64> accounts;         // in kAccounts order
    QHash<QString, qint64> history; // by name
    QHash<QString, qint64> form;    // by abv
    // Employee id paired with the name, because salary titles store both idfav and nomefav.
    QList<std::pair<qint64, QString>> employees;
};

// One title in memory before BookSeeder::add writes it; fields map onto the previsao columns of
// the same meaning.
struct Title
{
    int empresa = 0;
    QString tiplnc, tipfav;
    // Zero means no party; add then binds NULL instead of the id.
    qint64 idfav = 0;
    QString nomefav;
    qint64 idhistp = 0, idtipdoc = 0, idcnt = 0;
    QDate emissao, vencimento;
    // Cents; add skips titles at zero or below, matching the CHECK (vlr > 0) on previsao.
    qint64 vlr = 0;
    QString ndoc, histcmp, origem;
    // May be null, for generated titles that have no source row.
    QVariant origemCod;
    int parcela = 1;
};

// Writes titles together with any settlement, its link row and its account posting. All companies
// share one instance, so all draws come from the same random sequence in call order.
class BookSeeder
{
public:
    // Each statement is prepared once here and reused for every title. The title insert binds vlr
    // twice, so vlrsld starts equal to vlr.
    explicit BookSeeder(SeedContext &s)
        : m_s(s), m_rng(20251216),
          m_title(s, QStringLiteral("INSERT INTO previsao (empresa_cod, tiplnc, tipfav, idfav, nomefav, idhistp, "
                                    "idtipdoc, idcnt, dtaemiss, dtavnc, vlr, vlrsld, ndoc, histcmp, obs, status, "
                                    "origem, origem_cod, parcela) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                    "'', ?, ?, ?, ?)")),
          m_settle(s, QStringLiteral("INSERT INTO baixa (empresa_cod, dtabaixa, vlr, credito, criado_em) "
                                     "VALUES (?, ?, ?, 0, ?)")),
          m_link(s, QStringLiteral("INSERT INTO baixa_titulo (baixa_id, previsao_id, vlr, status_antes) "
                                   "VALUES (?, ?, ?, ?)")),
          m_posting(s, QStringLiteral("INSERT INTO lancamento (empresa_cod, tiplnc, tipfav, idfav, nomefav, "
                                      "idhistp, idfrmpgto, idcnt, dtalnc, vlr, ndoc, histcmp, obs, status, "
                                      "baixa_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '', ?, ?)")),
          m_update(s, QStringLiteral("UPDATE previsao SET vlrsld = ?, status = ? WHERE id = ?"))
    {
    }

    // Exposed so seed draws contract and fee values from the same sequence that add uses.
    SeedRandom &rng() { return m_rng; }
    const QDate &today() const { return m_s.today; }

    // Adds a title and, for a past one, most of the time its settlement.
    bool add(const Title &t)
    {
        // Nothing is inserted and true is returned, so callers need not filter empty amounts.
        if (t.vlr <= 0)
            return true;
        // Days from the due date to today. A title due 10 days ago gives 10; one due tomorrow
        // gives -1.
        const int age = static_cast<int>(t.vencimento.daysTo(m_s.today)); // > 0: overdue
        // Out of 0 to 999, compared against cumulative thresholds below to choose the outcome for
        // the title's age band.
        const int roll = m_rng.between(0, 999);
        QString status = QStringLiteral("A");
        qint64 paid = 0;
        // Over 60 days late: below 50 partial, 50 to 59 renegotiated, 60 to 69 trash, 70 to 75
        // left open, the rest settled.
        if (age > 60) {
            // Old: settled, save a few partial, renegotiated, trashed, or
            // left open (the long overdue ones).
            if (roll < 50) {
                status = QStringLiteral("P");
                // Integer division of a percentage: 150000 cents at 35 percent pays 52500.
                paid = t.vlr * m_rng.between(20, 70) / 100;
            } else if (roll < 60) {
                status = QStringLiteral("R");
            } else if (roll < 70) {
                status = QStringLiteral("L");
            } else if (roll < 76) {
                status = QStringLiteral("A");
            } else {
                status = QStringLiteral("F");
                paid = t.vlr;
            }
        } else if (age > 0) {
            // 1 to 60 days late: below 60 settled, 60 to 109 partial, 110 to 139 in collection,
            // else open.
            if (roll < 60) {
                status = QStringLiteral("F");
                paid = t.vlr;
            } else if (roll < 110) {
                status = QStringLiteral("P");
                paid = t.vlr * m_rng.between(20, 70) / 100;
            } else if (roll < 140) {
                status = QStringLiteral("I");
            } else {
                status = QStringLiteral("A");
            }
        } else if (roll < 30) {
            status = QStringLiteral("F"); // paid ahead of time
            paid = t.vlr;
        } else if (roll < 45) {
            status = QStringLiteral("I");
        }
        // A tiny amount can round its partial payment down to 0, for example 2 cents at 20
        // percent. Such a title is kept open, because there would be nothing to settle.
        if (status == u"P" && paid <= 0)
            status = QStringLiteral("A");
        const bool settled = paid > 0;
        // A settled title goes in as open and is corrected by the update at the end of the method.
        // Its status therefore matches the status_antes 'A' recorded on the link.
        if (!m_title.run({t.empresa, t.tiplnc, t.tipfav, t.idfav > 0 ? QVariant(t.idfav) : QVariant(), t.nomefav,
                          t.idhistp, t.idtipdoc, t.idcnt, iso(t.emissao), iso(t.vencimento), t.vlr, t.vlr, t.ndoc,
                          t.histcmp, settled ? QStringLiteral("A") : status, t.origem, t.origemCod, t.parcela}))
            return false;
        // Renegotiated, trashed, in-collection and open titles get no settlement or posting.
        if (!settled)
            return true;
        const qint64 id = m_title.lastId();
        // Settled a few days around the due date. A title not yet due is instead settled within
        // the last ten days, and the min keeps every settlement date at or before today.
        QDate on = t.vencimento.addDays(m_rng.between(-3, 4));
        if (age <= 0)
            on = m_s.today.addDays(-m_rng.between(0, 10));
        on = std::min(on, m_s.today);
        // The settlement date also fills criado_em, and the credit column is fixed at 0 because
        // exactly the title's share is paid.
        if (!m_settle.run({t.empresa, iso(on), paid, iso(on)}))
            return false;
        const qint64 baixa = m_settle.lastId();
        // Postings older than six weeks are reconciled with the bank.
        const QString postingStatus =
            on.daysTo(m_s.today) > 45 || m_rng.between(0, 9) < 2 ? QStringLiteral("F") : QStringLiteral("A");
        if (!m_link.run({baixa, id, paid, QStringLiteral("A")}))
            return false;
        // Posted on the title's own account with the settled amount. The title's tiplnc carries
        // over, so a receivable becomes an inflow and a payable an outflow, and the title's form
        // becomes idfrmpgto.
        if (!m_posting.run({t.empresa, t.tiplnc, t.tipfav, t.idfav > 0 ? QVariant(t.idfav) : QVariant(), t.nomefav,
                            t.idhistp, t.idtipdoc, t.idcnt, iso(on), paid, t.ndoc, t.histcmp, postingStatus, baixa}))
            return false;
        // Leaves the unpaid remainder in vlrsld. A full payment ends as F and a partial one keeps
        // P; for example, 150000 with 52500 paid leaves 97500.
        return m_update.run({t.vlr - paid, paid == t.vlr ? QStringLiteral("F") : status, id});
    }

    // yyyy-MM-dd, the same form the takeover query reads back with substr(..., 1, 10).
    static QString iso(const QDate &d) { return d.toString(Qt::ISODate); }

private:
    SeedContext &m_s;
    SeedRandom m_rng;
    SeedStatement m_title;
    SeedStatement m_settle;
    SeedStatement m_link;
    SeedStatement m_posting;
    SeedStatement m_update;
};

// Seeds one company's accounts, histories, forms and employees and records their ids in out.
// empresa must be 1 to 3 because it indexes scale.
bool seedLookups(SeedContext &s, int empresa, Lookups &out)
{
    // Per company factor on target balances: Itaú is 2730000 for company 1 and 1501500 (x0.55) for
    // company 2; Bradesco is -496000 (x0.4) for company 3.
    const double scale[] = {1.0, 0.55, 0.4};
    SeedStatement account(s, QStringLiteral("INSERT INTO cntfin (empresa_cod, nome, tipo, saldo_inicial) VALUES (?, ?, "
                                            "?, ?)"));
    for (const AccountSeed &a : kAccounts) {
        if (!account.run({empresa, QString::fromUtf8(a.nome), QString::fromLatin1(a.tipo),
                          static_cast<qint64>(std::llround(a.saldoHoje * scale[empresa - 1]))}))
            return false;
        out.accounts.append(account.lastId());
    }
    SeedStatement history(s, QStringLiteral("INSERT INTO histpad (empresa_cod, nome, natureza) VALUES (?, ?, ?)"));
    for (const HistorySeed &h : kHistories) {
        if (!history.run({empresa, QString::fromUtf8(h.nome), QString::fromLatin1(h.natureza)}))
            return false;
        out.history.insert(QString::fromUtf8(h.nome), history.lastId());
    }
    SeedStatement form(s, QStringLiteral("INSERT INTO forma_pagamento (empresa_cod, nome, abv) VALUES (?, ?, ?)"));
    for (const FormSeed &f : kForms) {
        if (!form.run({empresa, QString::fromUtf8(f.nome), QString::fromLatin1(f.abv)}))
            return false;
        out.form.insert(QString::fromLatin1(f.abv), form.lastId());
    }
    SeedStatement employee(s, QStringLiteral("INSERT INTO funcionario (empresa_cod, nome) VALUES (?, ?)"));
    // Company 1 gets five employees, the others three. The index rotates with the company, so
    // company 3 takes names 2, 3 and 4.
    const int count = empresa == 1 ? 5 : 3;
    for (int i = 0; i < count; ++i) {
        const QString nome = QString::fromUtf8(kEmployees[(i + empresa - 1) % std::size(kEmployees)]);
        if (!employee.run({empresa, nome}))
            return false;
        out.employees.append({employee.lastId(), nome});
    }
    return true;
}

// The earlier titles of one company, taken over.
bool takeOver(SeedContext &s, BookSeeder &books, int empresa, const Lookups &l)
{
    QSqlQuery q(s.db);
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral(
            "SELECT t.tipo, t.origem, t.origem_cod, t.cliente_cod, c.nome, t.fornecedor_cod, f.nome, t.historico, "
            "t.numdoc, t.parcela, substr(t.dtaemissao, 1, 10), substr(t.dtavnc, 1, 10), t.valor FROM titulo t "
            "LEFT JOIN cliente c ON c.cod = t.cliente_cod LEFT JOIN fornecedor f ON f.cod = t.fornecedor_cod "
            "WHERE t.empresa_cod = ? ORDER BY t.cod"))) {
        // The error text names the failing step for the caller; the same text follows an exec
        // failure.
        s.error = QStringLiteral("títulos anteriores");
        return false;
    }
    q.addBindValue(empresa);
    if (!q.exec()) {
        s.error = QStringLiteral("títulos anteriores");
        return false;
    }
    QList<Title> titles;
    while (q.next()) {
        Title t;
        t.empresa = empresa;
        // The earlier tipo R (to receive) becomes C; any other value becomes D (to pay).
        t.tiplnc = q.value(0).toString() == u"R" ? QStringLiteral("C") : QStringLiteral("D");
        t.origem = q.value(1).toString();
        t.origemCod = q.value(2);
        t.histcmp = q.value(7).toString();
        t.ndoc = q.value(8).toString();
        t.parcela = q.value(9).toInt();
        // The query cuts both dates to their first ten characters, so a stored time of day does
        // not stop ISO parsing.
        t.emissao = QDate::fromString(q.value(10).toString(), Qt::ISODate);
        t.vencimento = QDate::fromString(q.value(11).toString(), Qt::ISODate);
        // The earlier table held decimal amounts; 89.9 becomes 8990 cents, rounded rather than
        // truncated.
        t.vlr = std::llround(q.value(12).toDouble() * 100);
        // Rotates the bank accounts 1, 2 and 3 by the count kept so far. Skipped payroll rows do
        // not advance it, and the third kept title lands on index 3.
        t.idcnt = l.accounts.at(1 + static_cast<int>(titles.size() % 3));
        // A customer makes a receivable or payable of a sale, a supplier one of a purchase; rows
        // with neither are expenses.
        if (!q.value(3).isNull()) {
            t.tipfav = QStringLiteral("C");
            t.idfav = q.value(3).toLongLong();
            t.nomefav = q.value(4).toString();
            t.idhistp = l.history.value(QStringLiteral("Venda de mercadorias"));
            // A case-sensitive substring test on the earlier history text picks card over bank
            // slip.
            const bool card = t.histcmp.contains(QStringLiteral("cartão"));
            t.idtipdoc = l.form.value(card ? QStringLiteral("CRD") : QStringLiteral("BOL"));
        } else if (!q.value(5).isNull()) {
            t.tipfav = QStringLiteral("F");
            t.idfav = q.value(5).toLongLong();
            t.nomefav = q.value(6).toString();
            t.idhistp = l.history.value(QStringLiteral("Compra de mercadorias"));
            t.idtipdoc = l.form.value(QStringLiteral("BOL"));
        } else {
            // The payroll becomes the employees' salaries (below).
            if (t.histcmp.startsWith(QStringLiteral("Folha")))
                continue;
            t.tipfav = QStringLiteral("F");
            // Defaults to the history text up to its first " - ", with the maintenance history and
            // slip, unless a kExpenseMap prefix matches.
            t.nomefav = t.histcmp.section(QStringLiteral(" - "), 0, 0);
            t.idhistp = l.history.value(QStringLiteral("Manutenção e reparos"));
            t.idtipdoc = l.form.value(QStringLiteral("BOL"));
            for (const ExpenseMap &e : kExpenseMap) {
                if (t.histcmp.startsWith(QString::fromUtf8(e.prefix))) {
                    t.nomefav = QString::fromUtf8(e.credor);
                    t.idhistp = l.history.value(QString::fromUtf8(e.historico));
                    t.idtipdoc = l.form.value(QString::fromLatin1(e.forma));
                }
            }
        }
        titles.append(t);
    }
    for (const Title &t : std::as_const(titles)) {
        if (!books.add(t))
            return false;
    }
    return true;
}

// Builds the books of companies 1 to 3 in turn, then rebases opening balances and replaces the
// titles table by a view. The order is fixed: the takeover must read titulo before it is dropped,
// and the rebase needs every posting in place.
bool seed(SeedContext &s)
{
    BookSeeder books(s);
    SeedRandom &rng = books.rng();
    // The first of the current month, the anchor for the salary, contract and fee month loops.
    const QDate month0(s.today.year(), s.today.month(), 1);
    for (int empresa = 1; empresa <= 3; ++empresa) {
        Lookups l;
        if (!seedLookups(s, empresa, l) || !takeOver(s, books, empresa, l))
            return false;
        // Scales the generated amounts only; account targets use their own per-company factors.
        const double scale = empresa == 1 ? 1.0 : 0.5;

        // Salaries on the fifth of each month.
        for (int m = -18; m <= 6; ++m) {
            const QDate month = month0.addMonths(m);
            for (int e = 0; e < l.employees.size(); ++e) {
                Title t;
                t.empresa = empresa;
                t.tiplnc = QStringLiteral("D");
                t.tipfav = QStringLiteral("L");
                t.idfav = l.employees.at(e).first;
                t.nomefav = l.employees.at(e).second;
                t.idhistp = l.history.value(QStringLiteral("Salários"));
                t.idtipdoc = l.form.value(QStringLiteral("TED"));
                t.idcnt = l.accounts.at(1);
                // Issued five days before the first of the month and due on the 5th, for 25 months
                // from 18 back to 6 ahead.
                t.emissao = QDate(month.year(), month.month(), 1).addDays(-5);
                t.vencimento = QDate(month.year(), month.month(), 5);
                // Reais times 100 times the scale: employee 2 of company 1 earns 213000 cents, of
                // company 2 106500.
                t.vlr = std::llround((1650 + 240 * e) * 100 * scale);
                t.ndoc = QStringLiteral("FOLHA-%1").arg(month.toString(QStringLiteral("MM/yyyy")));
                t.histcmp = QStringLiteral("Salário %1").arg(month.toString(QStringLiteral("MM/yyyy")));
                t.origem = QStringLiteral("FOLHA");
                if (!books.add(t))
                    return false;
            }
        }

        // Instalment contracts with customers (services) and suppliers
        // (financed equipment), in monthly series clamped to the month's end.
        QSqlQuery parties(s.db);
        // Capped at 60 customers and 20 suppliers per company, in code order.
        QList<std::pair<qint64, QString>> customers, suppliers;
        for (const auto &[sql, into] :
             {std::pair{QStringLiteral("SELECT cod, nome FROM cliente WHERE empresa_cod = %1 ORDER BY cod LIMIT 60"),
                        &customers},
              std::pair{QStringLiteral("SELECT cod, nome FROM fornecedor WHERE empresa_cod = %1 ORDER BY cod LIMIT 20"),
                        &suppliers}}) {
            // The company number is an integer filled into the SQL text with arg.
            if (!parties.exec(sql.arg(empresa))) {
                s.error = QStringLiteral("favorecidos");
                return false;
            }
            while (parties.next())
                into->append({parties.value(0).toLongLong(), parties.value(1).toString()});
        }
        const int contracts = empresa == 1 ? 70 : 25;
        for (int c = 0; c < contracts; ++c) {
            // Every fourth contract (c = 3, 7, 11, ...) is a supplier financing; the others are
            // customer service contracts.
            const bool receivable = c % 4 != 3;
            const auto &pool = receivable ? customers : suppliers;
            // With no party of that kind the contract is skipped before any draw, so later draws
            // shift.
            if (pool.isEmpty())
                continue;
            const auto &party = pool.at(rng.between(0, static_cast<int>(pool.size()) - 1));
            const int n = rng.between(3, 12);
            // Starts between 18 months back and 4 ahead, plus 0 to 30 days, so start dates vary
            // within the month.
            const QDate start = month0.addMonths(rng.between(-18, 4)).addDays(rng.between(0, 30));
            // Whole reais scaled, plus 0 to 99 cents: 1200 reais for company 2 with 37 cents gives
            // 60037.
            const qint64 vlr = std::llround(rng.between(300, 4500) * 100 * scale) + rng.between(0, 99);
            for (int k = 1; k <= n; ++k) {
                Title t;
                t.empresa = empresa;
                t.tiplnc = receivable ? QStringLiteral("C") : QStringLiteral("D");
                t.tipfav = receivable ? QStringLiteral("C") : QStringLiteral("F");
                t.idfav = party.first;
                t.nomefav = party.second;
                t.idhistp = l.history.value(receivable ? QStringLiteral("Contratos de manutenção")
                                                       : QStringLiteral("Financiamentos"));
                t.idtipdoc = l.form.value(receivable ? QStringLiteral("BOL") : QStringLiteral("PIX"));
                t.idcnt = l.accounts.at(receivable ? 2 : 4);
                t.emissao = start;
                // addMonths clamps to the month's end, so a start on 31 January falls due on 28 or
                // 29 February.
                t.vencimento = start.addMonths(k);
                // Stops the series past six months ahead. The remaining instalments are dropped,
                // but ndoc keeps the planned total n.
                if (t.vencimento > s.today.addMonths(6))
                    break;
                t.vlr = vlr;
                // Company, contract number padded to three digits, instalment and total: company
                // 1, c = 6, k = 2, n = 10 gives CT1007-2/10.
                t.ndoc = QStringLiteral("CT%1%2-%3/%4").arg(empresa).arg(c + 1, 3, 10, QLatin1Char('0')).arg(k).arg(n);
                t.histcmp = receivable ? QStringLiteral("Contrato de manutenção") : QStringLiteral("Financiamento");
                t.origem = QStringLiteral("CONTRATO");
                t.parcela = k;
                if (!books.add(t))
                    return false;
            }
        }

        // The day's sales paid in cash, PIX or debit card, deposited at once.
        {
            // One posting per day and form with no settlement. These inflows still count in the
            // opening balance rebase.
            SeedStatement deposit(s, QStringLiteral("INSERT INTO lancamento (empresa_cod, tiplnc, tipfav, idfav, "
                                                    "nomefav, idhistp, idfrmpgto, idcnt, dtalnc, vlr, ndoc, histcmp, "
                                                    "obs, status) VALUES (?, 'C', 'C', NULL, 'Vendas à vista', ?, "
                                                    "?, ?, ?, ?, '', ?, '', ?)"));
            QSqlQuery sales(s.db);
            // Only closed sales paid in cash, PIX or debit. SQLite rounds the daily sum to integer
            // cents.
            if (!sales.exec(QStringLiteral("SELECT substr(dtafch, 1, 10) AS dia, formapgto, "
                                           "CAST(ROUND(SUM(vlrtotliq) * 100) AS INTEGER) FROM venda WHERE "
                                           "empresa_cod = %1 AND stavnd = 'F' AND formapgto IN ('DIN', 'PIX', "
                                           "'DEB') AND dtafch IS NOT NULL GROUP BY dia, formapgto ORDER BY dia, "
                                           "formapgto")
                                .arg(empresa))) {
                s.error = QStringLiteral("vendas à vista");
                return false;
            }
            while (sales.next()) {
                const QDate on = QDate::fromString(sales.value(0).toString(), Qt::ISODate);
                const QString abv = sales.value(1).toString();
                // Skips unparseable or future dates and non-positive sums, which the vlr > 0 check
                // on lancamento would reject.
                if (!on.isValid() || on > s.today || sales.value(2).toLongLong() <= 0)
                    continue;
                // Cash goes to account 0 and PIX or debit to account 1. Postings over 45 days old
                // are reconciled.
                if (!deposit.run({empresa, l.history.value(QStringLiteral("Venda de mercadorias")), l.form.value(abv),
                                  abv == u"DIN" ? l.accounts.at(0) : l.accounts.at(1), BookSeeder::iso(on),
                                  sales.value(2).toLongLong(),
                                  QStringLiteral("Vendas à vista (%1) de %2")
                                      .arg(abv, on.toString(QStringLiteral("dd/MM/yyyy"))),
                                  on.daysTo(s.today) > 45 ? QStringLiteral("F") : QStringLiteral("A")}))
                    return false;
            }
        }

        // Bank fees on the guaranteed account.
        SeedStatement fee(s, QStringLiteral("INSERT INTO lancamento (empresa_cod, tiplnc, tipfav, idfav, nomefav, "
                                            "idhistp, idfrmpgto, idcnt, dtalnc, vlr, ndoc, histcmp, obs, status) "
                                            "VALUES (?, 'D', 'F', NULL, ?, ?, ?, ?, ?, ?, '', 'TARIFA', '', ?)"));
        // Charged on the 10th of each month from 18 back to the current one; the loop stops once
        // that day lies in the future.
        for (int m = -18; m <= 0; ++m) {
            const QDate on = month0.addMonths(m).addDays(9);
            if (on > s.today)
                break;
            // Always on account 4, at 45 to 180 reais scaled, reconciled after 30 days.
            if (!fee.run({empresa, QStringLiteral("Banco Bradesco S.A."),
                          l.history.value(QStringLiteral("Tarifas bancárias")), l.form.value(QStringLiteral("TED")),
                          l.accounts.at(4), BookSeeder::iso(on), std::llround(rng.between(45, 180) * 100 * scale),
                          on.daysTo(s.today) > 30 ? QStringLiteral("F") : QStringLiteral("A")}))
                return false;
        }
    }
    // The opening balances are what makes each account end today where its
    // seed says.
    if (!s.exec(QStringLiteral(
            "UPDATE cntfin SET saldo_inicial = saldo_inicial - COALESCE((SELECT SUM(CASE WHEN l.tiplnc = 'C' "
            "THEN l.vlr ELSE -l.vlr END) FROM lancamento l WHERE l.idcnt = cntfin.id AND l.status IN ('A', 'F')), 0)")))
        return false;
    // The earlier table gives way to the view over the titles.
    for (const char *sql :
         {"DROP TABLE titulo",
          "CREATE VIEW titulo AS SELECT p.id AS cod, p.empresa_cod, CASE p.tiplnc WHEN 'C' THEN 'R' ELSE 'P' END "
          "AS tipo, p.origem, p.origem_cod, CASE WHEN p.tipfav = 'C' THEN p.idfav END AS cliente_cod, "
          "CASE WHEN p.tipfav = 'F' THEN p.idfav END AS fornecedor_cod, p.histcmp AS historico, p.ndoc AS numdoc, "
          "p.parcela, p.dtaemiss AS dtaemissao, p.dtavnc, p.vlr / 100.0 AS valor, "
          "(p.vlr - p.vlrsld) / 100.0 AS valor_pago, "
          "(SELECT MAX(b.dtabaixa) FROM baixa_titulo bt JOIN baixa b ON b.id = bt.baixa_id "
          " WHERE bt.previsao_id = p.id AND b.desfeita = 0) AS dtapgto, "
          "CASE WHEN p.status IN ('A', 'P', 'I') THEN 'A' WHEN p.status = 'F' THEN 'B' ELSE p.status END AS status "
          "FROM previsao p",
          "CREATE TRIGGER titulo_inserir INSTEAD OF INSERT ON titulo BEGIN "
          "INSERT INTO previsao (empresa_cod, tiplnc, tipfav, idfav, nomefav, dtaemiss, dtavnc, vlr, vlrsld, ndoc, "
          "histcmp, obs, status, origem, origem_cod, parcela) VALUES (NEW.empresa_cod, "
          "CASE NEW.tipo WHEN 'R' THEN 'C' ELSE 'D' END, CASE WHEN NEW.cliente_cod IS NOT NULL THEN 'C' ELSE 'F' END, "
          "COALESCE(NEW.cliente_cod, NEW.fornecedor_cod), "
          "COALESCE((SELECT nome FROM cliente WHERE cod = NEW.cliente_cod), "
          "(SELECT nome FROM fornecedor WHERE cod = NEW.fornecedor_cod), ''), substr(NEW.dtaemissao, 1, 10), "
          "substr(NEW.dtavnc, 1, 10), CAST(ROUND(NEW.valor * 100) AS INTEGER), "
          "CAST(ROUND((NEW.valor - COALESCE(NEW.valor_pago, 0)) * 100) AS INTEGER), COALESCE(NEW.numdoc, ''), "
          "COALESCE(NEW.historico, ''), '', CASE WHEN NEW.status = 'B' THEN 'F' ELSE 'A' END, "
          "COALESCE(NEW.origem, 'MANUAL'), NEW.origem_cod, COALESCE(NEW.parcela, 1)); END"}) {
        if (!s.exec(QString::fromUtf8(sql)))
            return false;
    }
    return true;
}

// The seed below queries these tables, so they must exist before it runs. The trigger on the view
// fills vlrsld from valor minus valor_pago, turns status B into F, and defaults origem to MANUAL.
const SchemaPart kPart{
    "previsao",
    36,
    {{
        QStringLiteral("CREATE TABLE cntfin (id INTEGER PRIMARY KEY, empresa_cod INTEGER NOT NULL REFERENCES "
                       "empresa(cod), nome TEXT NOT NULL, tipo TEXT NOT NULL CHECK (tipo IN ('C', 'B')), "
                       "saldo_inicial INTEGER NOT NULL DEFAULT 0)"),
        QStringLiteral("CREATE TABLE histpad (cod INTEGER PRIMARY KEY, empresa_cod INTEGER NOT NULL REFERENCES "
                       "empresa(cod), nome TEXT NOT NULL, natureza TEXT NOT NULL CHECK (natureza IN ('R', 'D')))"),
        QStringLiteral("CREATE TABLE forma_pagamento (id INTEGER PRIMARY KEY, empresa_cod INTEGER NOT NULL "
                       "REFERENCES empresa(cod), nome TEXT NOT NULL, abv TEXT NOT NULL DEFAULT '')"),
        QStringLiteral("CREATE TABLE funcionario (id INTEGER PRIMARY KEY, empresa_cod INTEGER NOT NULL REFERENCES "
                       "empresa(cod), nome TEXT NOT NULL, ativo INTEGER NOT NULL DEFAULT 1)"),
        // tiplnc: C to receive, D to pay. tipfav: C customer, F supplier, L
        // employee. status: A open, F settled, P partial, R renegotiated, I in
        // collection, L trash. vlr, vlrsld: cents.
        QStringLiteral(
            "CREATE TABLE previsao (id INTEGER PRIMARY KEY, empresa_cod INTEGER NOT NULL REFERENCES empresa(cod), "
            "tiplnc TEXT NOT NULL CHECK (tiplnc IN ('C', 'D')), tipfav TEXT NOT NULL CHECK (tipfav IN ('C', 'F', "
            "'L')), idfav INTEGER, nomefav TEXT NOT NULL DEFAULT '', idhistp INTEGER REFERENCES histpad(cod), "
            "idtipdoc INTEGER REFERENCES forma_pagamento(id), idcnt INTEGER REFERENCES cntfin(id), "
            "dtaemiss TEXT NOT NULL, dtavnc TEXT NOT NULL, vlr INTEGER NOT NULL CHECK (vlr > 0), "
            "vlrsld INTEGER NOT NULL CHECK (vlrsld >= 0 AND vlrsld <= vlr), ndoc TEXT NOT NULL DEFAULT '', "
            "histcmp TEXT NOT NULL DEFAULT '', obs TEXT NOT NULL DEFAULT '', status TEXT NOT NULL "
            "CHECK (status IN ('A', 'F', 'P', 'R', 'I', 'L')), origem TEXT NOT NULL DEFAULT 'MANUAL', "
            "origem_cod INTEGER, parcela INTEGER NOT NULL DEFAULT 1)"),
        QStringLiteral("CREATE INDEX previsao_empresa_vnc ON previsao (empresa_cod, tiplnc, dtavnc, id)"),
        QStringLiteral("CREATE INDEX previsao_origem ON previsao (origem, origem_cod)"),
        // A settlement: its date, the net amount allocated and the excess
        // kept as credit (cents); desfeita once undone.
        QStringLiteral("CREATE TABLE baixa (id INTEGER PRIMARY KEY, empresa_cod INTEGER NOT NULL REFERENCES "
                       "empresa(cod), dtabaixa TEXT NOT NULL, vlr INTEGER NOT NULL, credito INTEGER NOT NULL "
                       "DEFAULT 0, desfeita INTEGER NOT NULL DEFAULT 0, criado_em TEXT NOT NULL)"),
        QStringLiteral("CREATE TABLE baixa_titulo (baixa_id INTEGER NOT NULL REFERENCES baixa(id), previsao_id "
                       "INTEGER NOT NULL REFERENCES previsao(id), vlr INTEGER NOT NULL, status_antes TEXT NOT NULL, "
                       "PRIMARY KEY (baixa_id, previsao_id))"),
        QStringLiteral("CREATE INDEX baixa_titulo_previsao ON baixa_titulo (previsao_id)"),
        // A posting on an account: tiplnc C inflow, D outflow; status A
        // pending, F reconciled, C cancelled (its settlement undone), L trash.
        QStringLiteral(
            "CREATE TABLE lancamento (id INTEGER PRIMARY KEY, empresa_cod INTEGER NOT NULL REFERENCES empresa(cod), "
            "tiplnc TEXT NOT NULL CHECK (tiplnc IN ('C', 'D')), tipfav TEXT NOT NULL DEFAULT 'C' CHECK (tipfav IN "
            "('C', 'F', 'L')), idfav INTEGER, nomefav TEXT NOT NULL DEFAULT '', idhistp INTEGER REFERENCES "
            "histpad(cod), idfrmpgto INTEGER REFERENCES forma_pagamento(id), idcnt INTEGER NOT NULL REFERENCES "
            "cntfin(id), dtalnc TEXT NOT NULL, vlr INTEGER NOT NULL CHECK (vlr > 0), ndoc TEXT NOT NULL DEFAULT '', "
            "histcmp TEXT NOT NULL DEFAULT '', obs TEXT NOT NULL DEFAULT '', status TEXT NOT NULL CHECK (status IN "
            "('A', 'F', 'C', 'L')), baixa_id INTEGER REFERENCES baixa(id))"),
        QStringLiteral("CREATE INDEX lancamento_empresa_data ON lancamento (empresa_cod, dtalnc, id)"),
        QStringLiteral("CREATE INDEX lancamento_baixa ON lancamento (baixa_id)"),
    }},
    &seed,
};
const SchemaRegistration kRegistration(kPart);

} // namespace

} // namespace orvala::server

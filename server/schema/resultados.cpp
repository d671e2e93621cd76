// What the income statement and the dashboards show month by month: more
// revenue and expense categories, each realised through a settled title (a
// settlement and its posting), from twelve months back to today; one
// revenue category realised without any title ("Bonificações recebidas")
// and one only forecast ("Subvenções"); a month with a large repair that
// ends it at a loss; and insurance instalments due in each of the next six
// months. Each company's first bank account keeps the balance it had.

#include "server/schemapart.h"

#include <QSqlQuery>

#include <cmath>
#include <optional>

namespace orvala::server {

namespace {

// One line of the income statement to seed: its history name, natureza "R" for revenue or "D" for
// expense (company() reads only the first character), and the range the monthly amount is drawn
// from before scaling.
struct Category
{
    const char *nome;
    const char *natureza;
    int minimo, maximo; // reais, company 1
    bool novo;          // not among the standard histories yet
};

// company() reaches entries by position: index 12 ("Seguros") supplies the future insurance titles
// and index 13 ("Manutenção e reparos") the large repair, so inserting or reordering entries above
// them moves those titles to another history. Entries with equal minimum and maximum, such as
// "Aluguel recebido", give a company the same reais each month, differing only in the random
// cents.
const Category kCategories[] = {
    {"Venda de mercadorias", "R", 9000, 16000, false},
    {"Prestação de serviços", "R", 3000, 7000, false},
    {"Contratos de manutenção", "R", 2000, 4000, false},
    {"Receitas financeiras", "R", 150, 600, false},
    {"Aluguel recebido", "R", 1800, 1800, false},
    {"Outras receitas", "R", 200, 900, false},
    {"Locação de equipamentos", "R", 900, 2500, true},
    {"Comissões recebidas", "R", 400, 1500, true},
    {"Combustível", "D", 600, 1400, false},
    {"Material de escritório", "D", 150, 500, false},
    {"Fretes", "D", 700, 2200, false},
    {"Marketing e publicidade", "D", 800, 2500, false},
    {"Seguros", "D", 450, 450, false},
    {"Manutenção e reparos", "D", 300, 1500, false},
    {"Tarifas bancárias", "D", 80, 250, false},
    {"Impostos e taxas", "D", 1200, 3500, false},
};

// Writes the realised and forecast movements of each company; the four prepared statements and the
// random source live here so they are prepared once and shared by all three companies.
class Seeder
{
public:
    // The random source gets a fixed seed; the title statement fixes origem to 'MANUAL', and the
    // link statement records every linked title as having been 'A' before its settlement.
    explicit Seeder(SeedContext &s)
        : m_s(s), m_rng(20261217),
          m_title(s, QStringLiteral("INSERT INTO previsao (empresa_cod, tiplnc, tipfav, nomefav, idhistp, idcnt, "
                                    "dtaemiss, dtavnc, vlr, vlrsld, histcmp, status, origem) VALUES (?, ?, ?, ?, ?, "
                                    "?, ?, ?, ?, ?, ?, ?, 'MANUAL')")),
          m_settlement(s,
                       QStringLiteral("INSERT INTO baixa (empresa_cod, dtabaixa, vlr, criado_em) VALUES (?, ?, ?, ?)")),
          m_link(s, QStringLiteral("INSERT INTO baixa_titulo (baixa_id, previsao_id, vlr, status_antes) VALUES (?, ?, "
                                   "?, 'A')")),
          m_posting(s,
                    QStringLiteral("INSERT INTO lancamento (empresa_cod, tiplnc, tipfav, nomefav, idhistp, idcnt, "
                                   "dtalnc, vlr, histcmp, status, baixa_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"))
    {
    }

    // Companies 1 to 3 in order, stopping at the first failure; since they share m_rng, the
    // amounts of company 2 depend on how many draws company 1 consumed.
    bool run()
    {
        for (int empresa = 1; empresa <= 3; ++empresa) {
            if (!company(empresa))
                return false;
        }
        return true;
    }

private:
    // Dates are bound as ISO text, yyyy-MM-dd; the settlement's timestamp appends "T10:00:00" to
    // this form.
    static QString iso(const QDate &d) { return d.toString(Qt::ISODate); }

    // Returns the histpad code for the name, reusing a row the company already has (with whatever
    // natureza it was stored with) or inserting one; 0 means the lookup or insert failed, and
    // every caller treats 0 as failure. last_insert_rowid() is SQLite's id of the row just
    // inserted on this connection.
    qint64 history(int empresa, const QString &nome, const QString &natureza)
    {
        QSqlQuery q(m_s.db);
        q.prepare(QStringLiteral("SELECT cod FROM histpad WHERE empresa_cod = ? AND nome = ?"));
        q.addBindValue(empresa);
        q.addBindValue(nome);
        if (q.exec() && q.next())
            return q.value(0).toLongLong();
        if (!m_s.exec(QStringLiteral("INSERT INTO histpad (empresa_cod, nome, natureza) VALUES (?, ?, ?)"),
                      {empresa, nome, natureza}))
            return 0;
        QSqlQuery id(m_s.db);
        return id.exec(QStringLiteral("SELECT last_insert_rowid()")) && id.next() ? id.value(0).toLongLong() : 0;
    }

    // A title settled on `on` with its posting, or (`titled` false) the
    // posting alone; the signed cents it moves.
    std::optional<qint64> realised(int empresa, qint64 idhistp, qint64 idcnt, bool in, const QDate &on, qint64 cents,
                                   const QString &what, bool titled = true)
    {
        // A revenue is a "C" movement for a "C" party (clients); an expense is a "D" movement for
        // an "F" party (suppliers).
        const QString tiplnc = in ? QStringLiteral("C") : QStringLiteral("D");
        const QString tipfav = in ? QStringLiteral("C") : QStringLiteral("F");
        const QString party = in ? QStringLiteral("Clientes diversos") : QStringLiteral("Fornecedores diversos");
        // Left null when `titled` is false, so the posting's baixa_id is bound as NULL and no
        // settlement exists for it.
        QVariant settlement;
        if (titled) {
            // The title is issued 15 days before `on`, falls due on `on` and is stored already
            // settled: balance 0 and status "F".
            if (!m_title.run({empresa, tiplnc, tipfav, party, idhistp, idcnt, iso(on.addDays(-15)), iso(on), cents, 0,
                              what, QStringLiteral("F")}))
                return std::nullopt;
            const qint64 title = m_title.lastId();
            // The settlement happens on the due day at 10:00 and carries the full amount, as does
            // the link below, so one settlement pays exactly one title.
            if (!m_settlement.run({empresa, iso(on), cents, QString(iso(on) + QStringLiteral("T10:00:00"))}))
                return std::nullopt;
            settlement = m_settlement.lastId();
            if (!m_link.run({settlement, title, cents}))
                return std::nullopt;
        }
        // A posting more than 20 days old is "F", a more recent one "A": with today the 30th, one
        // on the 9th (21 days back) is "F" and one on the 10th (20 days back) is "A".
        if (!m_posting.run({empresa, tiplnc, tipfav, party, idhistp, idcnt, iso(on), cents, what,
                            on.daysTo(m_s.today) > 20 ? QStringLiteral("F") : QStringLiteral("A"), settlement}))
            return std::nullopt;
        // Revenue counts positive and expense negative, so the caller's sum is the net change to
        // the bank account.
        return in ? cents : -cents;
    }

    // A title still open: balance equal to its value, status "A", issued 20 days before it is due,
    // with no settlement or posting, so it moves no money and stays out of the net.
    bool open(int empresa, qint64 idhistp, qint64 idcnt, bool in, const QDate &due, qint64 cents, const QString &what)
    {
        return m_title.run({empresa, in ? QStringLiteral("C") : QStringLiteral("D"),
                            in ? QStringLiteral("C") : QStringLiteral("F"),
                            in ? QStringLiteral("Governo do Estado") : QStringLiteral("Seguradora Confiança"), idhistp,
                            idcnt, iso(due.addDays(-20)), iso(due), cents, cents, what, QStringLiteral("A")});
    }

    // Seeds thirteen months of movements and the open titles on the company's lowest-id bank
    // account, then subtracts their net from that account's saldo_inicial.
    bool company(int empresa)
    {
        // Company 2 gets 55% and company 3 40% of company 1's amounts; the scale applies to reais,
        // not to the random cents added below.
        const double scale = empresa == 1 ? 1.0 : empresa == 2 ? 0.55 : 0.4;
        QSqlQuery q(m_s.db);
        // MIN always returns one row, holding NULL when the company has no account of tipo 'B',
        // which is why the value is checked for null and not only next().
        q.prepare(QStringLiteral("SELECT MIN(id) FROM cntfin WHERE empresa_cod = ? AND tipo = 'B'"));
        q.addBindValue(empresa);
        if (!q.exec() || !q.next() || q.value(0).isNull())
            return true; // a company without a bank account gets nothing
        const qint64 idcnt = q.value(0).toLongLong();
        // Sum of the signed cents every posting moves; open titles add nothing to it.
        qint64 net = 0;
        QList<qint64> ids;
        // ids keeps the order of kCategories, so ids.at(i) is the history of kCategories[i].
        for (const Category &c : kCategories) {
            ids.append(history(empresa, QString::fromUtf8(c.nome), QString::fromLatin1(c.natureza)));
            if (ids.last() == 0)
                return false;
        }
        const qint64 bonus = history(empresa, QStringLiteral("Bonificações recebidas"), QStringLiteral("R"));
        const qint64 grant = history(empresa, QStringLiteral("Subvenções"), QStringLiteral("R"));
        // Index 13 of kCategories is "Manutenção e reparos".
        const qint64 repairs = ids.at(13);
        if (!bonus || !grant)
            return false;
        // The loop runs m from -12 to 0: thirteen months counted from the first of this month, the
        // current one included.
        const QDate thisMonth(m_s.today.year(), m_s.today.month(), 1);
        for (int m = -12; m <= 0; ++m) {
            const QDate month = thisMonth.addMonths(m);
            qint64 revenue = 0, expenses = 0;
            for (qsizetype i = 0; i < ids.size(); ++i) {
                const Category &c = kCategories[i];
                // The day is the first plus an offset from 1 to daysInMonth-2, so it never falls
                // on the 1st and stays inside the month; it is drawn even when the date is then
                // skipped.
                const QDate on = month.addDays(m_rng.between(1, month.daysInMonth() - 2));
                // In the current month, days after today are skipped; the amount below is drawn
                // only for kept dates, so which categories the current month holds, and every
                // later draw, depend on today.
                if (on > m_s.today)
                    continue;
                // The scaled reais are rounded to cents and 0 to 99 unscaled cents are added:
                // company 2 drawing 10000 reais gives 10000 × 100 × 0.55 = 550000 cents, plus say
                // 37, giving 550037 (5,500.37).
                const qint64 cents =
                    std::llround(m_rng.between(c.minimo, c.maximo) * 100 * scale) + m_rng.between(0, 99);
                const bool in = c.natureza[0] == 'R';
                const auto moved = realised(empresa, ids.at(i), idcnt, in, on, cents,
                                            QString::fromUtf8(c.nome) + month.toString(QStringLiteral(" MM/yyyy")));
                if (!moved)
                    return false;
                net += *moved;
                (in ? revenue : expenses) += cents;
            }
            // The bonus falls on the 5th and is posted without a title or settlement; in the
            // current month it waits until the 5th has come. It is added to net but not to
            // revenue.
            const QDate bonusDay = month.addDays(4);
            if (bonusDay <= m_s.today) {
                const auto moved =
                    realised(empresa, bonus, idcnt, true, bonusDay, std::llround(m_rng.between(200, 800) * 100 * scale),
                             QStringLiteral("Bonificação de fornecedor"), false);
                if (!moved)
                    return false;
                net += *moved;
            }
            // Three months back, a repair larger than the month's revenue.
            if (m == -3) {
                // The repair falls on the 18th and is sized from the month's revenue, already
                // scaled: for company 1 with revenue of 3000000 cents it is (4500000 + 3000000) ×
                // 1.0 = 7500000 cents, more than the month brought in.
                const auto moved = realised(empresa, repairs, idcnt, false, month.addDays(17),
                                            std::llround((45000 * 100 + revenue) * scale),
                                            QStringLiteral("Reforma da cobertura do galpão"));
                if (!moved)
                    return false;
                net += *moved;
            }
        }
        // Forecast only: a grant due this month and the next ones; insurance
        // due in each of the next six months.
        for (int m = 0; m <= 6; ++m) {
            // month is the first of this month plus m, so grants run from this month to six months
            // ahead.
            const QDate month = thisMonth.addMonths(m);
            // The grant falls due on the 25th; this month's may already be past due, depending on
            // today, and is stored open all the same.
            if (!open(empresa, grant, idcnt, true, month.addDays(24), std::llround(3500 * 100 * scale),
                      QStringLiteral("Subvenção estadual %1").arg(month.toString(QStringLiteral("MM/yyyy")))))
                return false;
            // Insurance starts next month (m ≥ 1), falls due on the 10th and uses the "Seguros"
            // history at index 12.
            if (m >= 1
                && !open(empresa, ids.at(12), idcnt, false, month.addDays(9), std::llround(450 * 100 * scale),
                         QStringLiteral("Seguro empresarial %1").arg(month.toString(QStringLiteral("MM/yyyy")))))
                return false;
        }
        // The account ends today where it did.
        return m_s.exec(QStringLiteral("UPDATE cntfin SET saldo_inicial = saldo_inicial - ? WHERE id = ?"),
                        {net, idcnt});
    }

    // Supplies the database, today's date and exec() for one-off statements.
    SeedContext &m_s;
    // One random sequence for all three companies.
    SeedRandom m_rng;
    // Prepared in the constructor and run once per row; lastId() gives the id that the next
    // statement links to.
    SeedStatement m_title;
    SeedStatement m_settlement;
    SeedStatement m_link;
    SeedStatement m_posting;
};

// Runs the seeder over companies 1 to 3; false reports the first failure.
bool seed(SeedContext &s)
{
    return Seeder(s).run();
}

// The empty statement list means this part only seeds data.
const SchemaPart kPart{
    "resultados",
    71,
    {{}},
    &seed,
};
// Namespace-scope object constructed with kPart during static initialisation.
const SchemaRegistration kRegistration(kPart);

} // namespace

} // namespace orvala::server

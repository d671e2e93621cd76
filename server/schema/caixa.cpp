// The sales cash registers of each company, who may use the controlled
// ones, and their working sessions of the last two months (today's session
// of the first register of each company is still open). The sales part links
// its point-of-sale sales to these sessions and sets their closing amounts.

#include "server/schemapart.h"

namespace orvala::server {

namespace {

struct RegisterSeed
{
    int empresa;
    const char *nome;
    const char *abre;
    const char *fecha;
    bool controlado;
    bool habilitado;
    bool sessoes; // worked every day of the last two months
};

const RegisterSeed kRegisters[] = {
    {1, "Caixa 01 - Loja", "08:00:00", "18:00:00", false, true, true},
    {1, "Caixa 02 - Loja", "08:00:00", "18:00:00", false, true, true},
    {1, "Caixa 03 - Balcão Atacado", "07:30:00", "17:30:00", true, true, false},
    {1, "Caixa 04 - Eventos", "", "", false, false, false},
    {2, "Caixa Principal", "08:00:00", "19:00:00", false, true, true},
    {2, "Caixa Expresso", "10:00:00", "16:00:00", true, true, false},
    {3, "Caixa Balcão", "07:00:00", "17:00:00", false, true, true},
};

// The users who open and close the registers of each company.
const QList<int> kOperators[] = {{1, 2}, {2, 3}, {3, 4}};

bool seed(SeedContext &s)
{
    SeedRandom rng(20240801);
    SeedStatement reg(
        s, QStringLiteral("INSERT INTO caixa (empresa_cod, nome, hrsabtr, hrsfecha, ctrlfnccxvnd, staabtrfch) "
                          "VALUES (?, ?, ?, ?, ?, ?)"));
    SeedStatement allowed(s, QStringLiteral("INSERT INTO caixa_usuario (caixa_cod, usuario_cod) VALUES (?, ?)"));
    SeedStatement session(s, QStringLiteral("INSERT INTO caixa_sessao (empresa_cod, codcx, status, dtabrt, dtafch, "
                                            "rspbrt, rspfch, dnh, crd, deb, vlrabrt) "
                                            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    bool firstOfCompany[4] = {false, true, true, true};
    for (const RegisterSeed &r : kRegisters) {
        if (!reg.run({r.empresa, QString::fromUtf8(r.nome), QString::fromLatin1(r.abre), QString::fromLatin1(r.fecha),
                      r.controlado ? 1 : 0, r.habilitado ? 1 : 0}))
            return false;
        const qint64 cod = reg.lastId();
        const QList<int> &operators = kOperators[r.empresa - 1];
        if (r.controlado) {
            // admin and the company's operators.
            QList<int> users{1};
            for (int u : operators) {
                if (!users.contains(u))
                    users << u;
            }
            for (int u : users) {
                if (!allowed.run({cod, u}))
                    return false;
            }
        }
        if (!r.sessoes)
            continue;
        const bool openToday = firstOfCompany[r.empresa];
        firstOfCompany[r.empresa] = false;
        for (int back = 60; back >= 0; --back) {
            const QDate day = s.today.addDays(-back);
            if (day.dayOfWeek() == Qt::Sunday && back > 0)
                continue;
            const bool open = back == 0 && openToday;
            if (back == 0 && !openToday)
                continue; // closed today: free to be opened
            const int who = operators[rng.between(0, static_cast<int>(operators.size()) - 1)];
            const QString opened = QStringLiteral("%1 %2:%3:00")
                                       .arg(day.toString(Qt::ISODate))
                                       .arg(rng.between(7, 8), 2, 10, QChar(u'0'))
                                       .arg(rng.between(0, 59), 2, 10, QChar(u'0'));
            const QString closed = QStringLiteral("%1 %2:%3:00")
                                       .arg(day.toString(Qt::ISODate))
                                       .arg(rng.between(17, 19), 2, 10, QChar(u'0'))
                                       .arg(rng.between(0, 59), 2, 10, QChar(u'0'));
            const double dnh = rng.between(1, 4) * 50.0;
            const double crd = 0;
            const double deb = 0;
            if (!session.run({r.empresa, cod, open ? QStringLiteral("A") : QStringLiteral("F"), opened,
                              open ? QVariant() : QVariant(closed), who, open ? QVariant() : QVariant(who), dnh, crd,
                              deb, dnh + crd + deb}))
                return false;
        }
    }
    return true;
}

const SchemaPart kPart{
    "caixa",
    15,
    {{
        QStringLiteral(
            "CREATE TABLE caixa (cod INTEGER PRIMARY KEY, empresa_cod INTEGER NOT NULL REFERENCES empresa(cod), "
            "nome TEXT NOT NULL, hrsabtr TEXT NOT NULL DEFAULT '', hrsfecha TEXT NOT NULL DEFAULT '', "
            "ctrlfnccxvnd INTEGER NOT NULL DEFAULT 0, staabtrfch INTEGER NOT NULL DEFAULT 1)"),
        QStringLiteral(
            "CREATE TABLE caixa_usuario (caixa_cod INTEGER NOT NULL REFERENCES caixa(cod) ON DELETE CASCADE, "
            "usuario_cod INTEGER NOT NULL REFERENCES usuario(cod), PRIMARY KEY (caixa_cod, usuario_cod))"),
        // status: A open, F closed. vlrfchm is NULL for a session closed by
        // force.
        QStringLiteral(
            "CREATE TABLE caixa_sessao (cod INTEGER PRIMARY KEY, empresa_cod INTEGER NOT NULL REFERENCES empresa(cod), "
            "codcx INTEGER NOT NULL REFERENCES caixa(cod), status TEXT NOT NULL CHECK (status IN ('A', 'F')), "
            "dtabrt TEXT NOT NULL, dtafch TEXT, rspbrt INTEGER NOT NULL REFERENCES usuario(cod), "
            "rspfch INTEGER REFERENCES usuario(cod), dnh REAL NOT NULL DEFAULT 0, crd REAL NOT NULL DEFAULT 0, "
            "deb REAL NOT NULL DEFAULT 0, vlrabrt REAL NOT NULL DEFAULT 0, vlrfchm REAL)"),
        QStringLiteral("CREATE INDEX caixa_sessao_empresa ON caixa_sessao (empresa_cod, dtabrt)"),
        // One open session per register, whatever the clients do at once.
        QStringLiteral("CREATE UNIQUE INDEX caixa_sessao_aberta ON caixa_sessao (codcx) WHERE status = 'A'"),
    }},
    &seed,
};
const SchemaRegistration kRegistration(kPart);

} // namespace

} // namespace orvala::server

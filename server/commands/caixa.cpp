// caixa: the company's sales cash registers and their sessions.
//
// Rules: a register is opened by the logged-in operator, who proves who they
// are with their own password; a register has at most one open session (the
// refusal names it, so that it can be force-closed); only enabled registers
// open; a register with access control ("ctrlfnccxvnd") is opened, closed and
// force-closed only by its allowed users. Closing records the counted
// amount; force-closing ends the open session without one.

#include "server/commandtable.h"
#include "server/database.h"
#include "server/params.h"
#include "server/passwordhash.h"
#include "server/period.h"

#include <QDateTime>
#include <QJsonArray>
#include <QPromise>
#include <QRegularExpression>
#include <QThreadPool>

#include <cmath>
#include <memory>

namespace orvala::server {

namespace {

// Local time as sortable text. ctrllistar compares dtabrt against yyyy-mm-dd bounds as strings.
QString now()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Rounds to cents with std::round, so halves go away from zero. For example, 7.126 becomes 712.6,
// then 713, then 7.13.
double money(double v)
{
    return std::round(v * 100) / 100;
}

// `controlled` comes from ctrlfnccxvnd, `enabled` from staabtrfch.
struct Register
{
    qint64 cod = 0;
    QString nome;
    bool controlled = false;
    bool enabled = false;
};

// The register `cod` of the company, checked for the session's user; the
// answer to give when it may not be used.
std::optional<Envelope> usableRegister(CommandContext &ctx, qint64 cod, Register &out)
{
    // The return is inverted: nullopt means the register may be used and `out` is filled, while a
    // value is the refusal to send. The company filter makes another company's register answer as
    // not found.
    Database &db = ctx.services.db;
    QSqlQuery *q = db.cached(
        QStringLiteral("SELECT cod, nome, ctrlfnccxvnd, staabtrfch, "
                       "EXISTS (SELECT 1 FROM caixa_usuario cu WHERE cu.caixa_cod = c.cod AND cu.usuario_cod = ?) "
                       "FROM caixa c WHERE c.cod = ? AND c.empresa_cod = ?"),
        {ctx.usuarioCod(), cod, ctx.empresaCod()});
    if (!q)
        return Envelope::failure(Database::internalError());
    if (!q->next())
        return Envelope::failure(QStringLiteral("Caixa %1 não encontrado").arg(cod));
    out =
        Register{q->value(0).toLongLong(), q->value(1).toString(), q->value(2).toInt() != 0, q->value(3).toInt() != 0};
    // For a controlled register, the EXISTS column is 1 only when caixa_usuario links it to the
    // session's user. A register without control accepts anyone who passed the function check.
    if (out.controlled && q->value(4).toInt() == 0)
        return Envelope::failure(QStringLiteral("Usuário sem permissão para operar o caixa %1").arg(out.nome));
    return std::nullopt;
}

// The open session of a register: its code and opening time, or 0.
std::optional<std::pair<qint64, QString>> openSession(Database &db, qint64 codcx)
{
    // nullopt only when the query fails. A register with no open session gives (0, empty string).
    // If several rows were open, the first one read is returned.
    QSqlQuery *q =
        db.cached(QStringLiteral("SELECT cod, dtabrt FROM caixa_sessao WHERE codcx = ? AND status = 'A'"), {codcx});
    if (!q)
        return std::nullopt;
    if (!q->next())
        return std::make_pair(qint64(0), QString());
    return std::make_pair(q->value(0).toLongLong(), q->value(1).toString());
}

Envelope alreadyOpen(qint64 codctrlcx, const QString &dtabrt)
{
    // A failure that still carries data: the open session's code and opening time, which the
    // client needs for caixa.forcararfechar.
    return Envelope{false,
                    QStringLiteral("O caixa já possui uma sessão aberta desde %1").arg(dtabrt),
                    QJsonObject{{QStringLiteral("codctrlcx_aberto"), codctrlcx}, {QStringLiteral("dtabrt"), dtabrt}},
                    {}};
}

// listar: `limite` (1–500, 100) registers by name, each with the code of
// its open session (null when closed).
Reply listar(CommandContext &ctx)
{
    Params p(ctx.data);
    const qint64 limite = p.integer(QStringLiteral("limite"), 100, 1, 500);
    const qint64 offset = p.integer(QStringLiteral("offset"), 0, 0, std::numeric_limits<int>::max());
    if (!p.ok())
        return Envelope::failure(p.error());
    Database &db = ctx.services.db;
    QSqlQuery *q = db.cached(QStringLiteral("SELECT COUNT(*) FROM caixa WHERE empresa_cod = ?"), {ctx.empresaCod()});
    if (!q || !q->next())
        return Envelope::failure(Database::internalError());
    const qint64 total = q->value(0).toLongLong();
    // The subquery yields the open session's code, or NULL when the register is closed. c.cod
    // breaks ties between equal names, so pages do not overlap. `total` counts every register of
    // the company, regardless of limit and offset.
    q = db.cached(
        QStringLiteral(
            "SELECT c.cod, c.nome, c.hrsabtr, c.hrsfecha, c.ctrlfnccxvnd, c.staabtrfch, "
            "(SELECT s.cod FROM caixa_sessao s WHERE s.codcx = c.cod AND s.status = 'A') AS codctrlcx_aberto, "
            "c.empresa_cod AS codemp FROM caixa c WHERE c.empresa_cod = ? ORDER BY c.nome COLLATE ptbr, c.cod "
            "LIMIT ? OFFSET ?"),
        {ctx.empresaCod(), limite, offset});
    if (!q)
        return Envelope::failure(Database::internalError());
    return Envelope::success(QJsonObject{
        {QStringLiteral("items"), Database::rows(*q, {QStringLiteral("ctrlfnccxvnd"), QStringLiteral("staabtrfch")})},
        {QStringLiteral("total"), total}});
}

// ctrllistar: sessions, newest first (at most `limite`, 1–1000, 500);
// optional `status` (A or F), `dataini` and `datafim` on the opening date.
Reply ctrllistar(CommandContext &ctx)
{
    Params p(ctx.data);
    // Upper-cased, so "a" is accepted as A. An empty status disables the filter through "? = ''".
    const QString status = p.text(QStringLiteral("status"), QString()).trimmed().toUpper();
    const QString ini = p.text(QStringLiteral("dataini"), QString()).trimmed();
    const QString fim = p.text(QStringLiteral("datafim"), QString()).trimmed();
    const qint64 limite = p.integer(QStringLiteral("limite"), 500, 1, 1000);
    if (!p.ok())
        return Envelope::failure(p.error());
    if (!status.isEmpty() && status != u"A" && status != u"F")
        return Envelope::failure(QStringLiteral("Status de sessão inválido: %1").arg(status));
    const QDate from = isoDate(ini);
    const QDate to = isoDate(fim);
    // An empty date means no bound. Only a non-empty date that does not parse is refused.
    if ((!ini.isEmpty() && !from.isValid()) || (!fim.isEmpty() && !to.isValid()))
        return Envelope::failure(QStringLiteral("Data inválida: use o formato aaaa-mm-dd"));

    // datafim becomes the next day with "<", so sessions opened at any time on that day are
    // included. Missing bounds are replaced by text sentinels that every ISO timestamp falls
    // between. vlrtot adds only sales with stavnd F linked to the session.
    QSqlQuery *q = ctx.services.db.cached(
        QStringLiteral(
            "SELECT s.cod, s.status, s.empresa_cod AS codemp, s.codcx, c.nome AS nomecx, s.dtabrt, s.dtafch, "
            "s.rspbrt, ua.nome AS nomerspbrt, s.rspfch, uf.nome AS nomerspfch, s.vlrabrt, s.vlrfchm, "
            "ROUND(COALESCE((SELECT SUM(v.vlrtotliq) FROM venda v WHERE v.codctrlcx = s.cod AND v.stavnd = 'F'), 0), "
            "2) "
            "AS vlrtot "
            "FROM caixa_sessao s JOIN caixa c ON c.cod = s.codcx LEFT JOIN usuario ua ON ua.cod = s.rspbrt "
            "LEFT JOIN usuario uf ON uf.cod = s.rspfch "
            "WHERE s.empresa_cod = ? AND (? = '' OR s.status = ?) AND s.dtabrt >= ? AND s.dtabrt < ? "
            "ORDER BY s.dtabrt DESC, s.cod DESC LIMIT ?"),
        {ctx.empresaCod(), status, status, from.isValid() ? from.toString(Qt::ISODate) : QStringLiteral("0000-01-01"),
         to.isValid() ? to.addDays(1).toString(Qt::ISODate) : QStringLiteral("9999-12-31"), limite});
    if (!q)
        return Envelope::failure(Database::internalError());
    return Envelope::success(QJsonObject{{QStringLiteral("sessoes"), Database::rows(*q)}});
}

// abrir: `codcx`, `passuser` (the operator's own password), `dnh`, `crd`,
// `deb` (opening amounts, 0 or more).
Reply abrir(CommandContext &ctx)
{
    Params p(ctx.data);
    const qint64 codcx = p.integer(QStringLiteral("codcx"), 1, std::numeric_limits<qint64>::max() / 2);
    const QString senha = p.text(QStringLiteral("passuser"));
    const double dnh = p.amount(QStringLiteral("dnh"));
    const double crd = p.amount(QStringLiteral("crd"));
    const double deb = p.amount(QStringLiteral("deb"));
    if (!p.ok())
        return Envelope::failure(p.error());
    // A blank password is refused before the register or the user is read, and before any hashing.
    if (senha.trimmed().isEmpty())
        return Envelope::failure(QStringLiteral("Informe sua senha"));
    Register reg;
    if (auto refused = usableRegister(ctx, codcx, reg))
        return *refused;
    // Only opening requires an enabled register. fechar and forcarFechar do not check `enabled`.
    if (!reg.enabled)
        return Envelope::failure(QStringLiteral("O caixa %1 está desabilitado").arg(reg.nome));

    Database &db = ctx.services.db;
    QSqlQuery *q =
        db.cached(QStringLiteral("SELECT senha_hash FROM usuario WHERE cod = ? AND ativo = 1"), {ctx.usuarioCod()});
    if (!q)
        return Envelope::failure(Database::internalError());
    // Without an active user or a stored hash, the decoy record is verified instead, so the pool
    // does the same work.
    const QString record = q->next() && !q->value(0).isNull() ? q->value(0).toString() : passwordhash::decoyRecord();

    // The key derivation runs on the pool; the session is created back on
    // the server's thread, where the open-session rule is checked again.
    auto matches = std::make_shared<bool>(false);
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> work = promise->future();
    promise->start();
    ctx.services.pool.start([promise, matches, senha, record] {
        *matches = passwordhash::verify(senha, record);
        promise->finish();
    });
    Services *services = &ctx.services;
    const qint64 empresa = ctx.empresaCod();
    const qint64 usuario = ctx.usuarioCod();
    // The continuation copies what it needs. The open-session rule is checked only here, after the
    // password wait, so a session opened by another client during the hashing is still reported
    // through alreadyOpen.
    return Reply::deferred(work, [=]() -> Envelope {
        if (!*matches)
            return Envelope::failure(QStringLiteral("Senha incorreta"));
        Database &db = services->db;
        const auto open = openSession(db, codcx);
        if (!open)
            return Envelope::failure(Database::internalError());
        if (open->first)
            return alreadyOpen(open->first, open->second);
        const QString dtabrt = now();
        QSqlQuery insert(db.handle());
        if (!db.run(insert,
                    QStringLiteral(
                        "INSERT INTO caixa_sessao (empresa_cod, codcx, status, dtabrt, rspbrt, dnh, crd, deb, vlrabrt) "
                        "VALUES (?, ?, 'A', ?, ?, ?, ?, ?, ?)"),
                    {empresa, codcx, dtabrt, usuario, money(dnh), money(crd), money(deb), money(dnh + crd + deb)}))
            return Envelope::failure(Database::internalError());
        return Envelope::success(QJsonObject{{QStringLiteral("codctrlcx"), insert.lastInsertId().toLongLong()},
                                             {QStringLiteral("dtabrt"), dtabrt}},
                                 QStringLiteral("Caixa aberto"));
    });
}

// fechar: `codctrlcx` (an open session) and `vlrfchm`, the counted amount.
Reply fechar(CommandContext &ctx)
{
    Params p(ctx.data);
    const qint64 codctrlcx = p.integer(QStringLiteral("codctrlcx"), 1, std::numeric_limits<qint64>::max() / 2);
    // Checked separately, so a missing closing amount gets this message even when codctrlcx is
    // also invalid. The Params error is reported only afterwards.
    if (!ctx.data.contains(QStringLiteral("vlrfchm")))
        return Envelope::failure(QStringLiteral("Informe o valor de fechamento"));
    const double vlrfchm = p.amount(QStringLiteral("vlrfchm"));
    if (!p.ok())
        return Envelope::failure(p.error());
    Database &db = ctx.services.db;
    QSqlQuery *q = db.cached(QStringLiteral("SELECT codcx, status FROM caixa_sessao WHERE cod = ? AND empresa_cod = ?"),
                             {codctrlcx, ctx.empresaCod()});
    if (!q)
        return Envelope::failure(Database::internalError());
    if (!q->next())
        return Envelope::failure(QStringLiteral("Sessão de caixa %1 não encontrada").arg(codctrlcx));
    const qint64 codcx = q->value(0).toLongLong();
    // Any status other than A is treated as already closed.
    if (q->value(1).toString() != u"A")
        return Envelope::failure(QStringLiteral("A sessão de caixa %1 já está fechada").arg(codctrlcx));
    Register reg;
    // The access rule is applied to the session's register, so closing needs the same allow-list
    // as opening.
    if (auto refused = usableRegister(ctx, codcx, reg))
        return *refused;
    const QString dtafch = now();
    QSqlQuery update(db.handle());
    // The status condition in the UPDATE leaves an already closed session's record unchanged.
    if (!db.run(update,
                QStringLiteral("UPDATE caixa_sessao SET status = 'F', dtafch = ?, rspfch = ?, vlrfchm = ? "
                               "WHERE cod = ? AND status = 'A'"),
                {dtafch, ctx.usuarioCod(), money(vlrfchm), codctrlcx}))
        return Envelope::failure(Database::internalError());
    return Envelope::success(QJsonObject{{QStringLiteral("codctrlcx"), codctrlcx}, {QStringLiteral("dtafch"), dtafch}},
                             QStringLiteral("Caixa fechado"));
}

// forcararfechar: `codcx`; ends the register's open session without a
// closing amount.
Reply forcarFechar(CommandContext &ctx)
{
    // Works from the register, not from a session code. vlrfchm NULL marks the session as closed
    // without a count.
    Params p(ctx.data);
    const qint64 codcx = p.integer(QStringLiteral("codcx"), 1, std::numeric_limits<qint64>::max() / 2);
    if (!p.ok())
        return Envelope::failure(p.error());
    Register reg;
    if (auto refused = usableRegister(ctx, codcx, reg))
        return *refused;
    Database &db = ctx.services.db;
    const auto open = openSession(db, codcx);
    if (!open)
        return Envelope::failure(Database::internalError());
    if (!open->first)
        return Envelope::failure(QStringLiteral("Nenhuma sessão aberta no caixa %1").arg(reg.nome));
    const QString dtafch = now();
    QSqlQuery update(db.handle());
    if (!db.run(update,
                QStringLiteral("UPDATE caixa_sessao SET status = 'F', dtafch = ?, rspfch = ?, vlrfchm = NULL "
                               "WHERE cod = ? AND status = 'A'"),
                {dtafch, ctx.usuarioCod(), open->first}))
        return Envelope::failure(Database::internalError());
    return Envelope::success(
        QJsonObject{{QStringLiteral("codctrlcx"), open->first}, {QStringLiteral("dtafch"), dtafch}},
        QStringLiteral("Sessão encerrada sem valor de fechamento"));
}

// A time field: empty, or HH:MM (seconds allowed), stored as HH:MM:00.
std::optional<QString> timeField(const QString &text)
{
    // Hours take one or two digits, minutes exactly two. Seconds are matched but never
    // range-checked and are dropped: "9:05:30" gives "09:05:00", while "24:00" or "9:60" are
    // refused.
    static const QRegularExpression form(QStringLiteral("^(\\d{1,2}):(\\d{2})(?::(\\d{2}))?$"));
    const QString t = text.trimmed();
    if (t.isEmpty())
        return QString();
    const auto m = form.match(t);
    if (!m.hasMatch() || m.captured(1).toInt() > 23 || m.captured(2).toInt() > 59)
        return std::nullopt;
    return QStringLiteral("%1:%2:00").arg(m.captured(1).toInt(), 2, 10, QChar(u'0')).arg(m.captured(2));
}

// novo and alterar: `nome`, `hrsabtr`, `hrsfecha`, `ctrlfnccxvnd`; alterar
// also `cod`.
Reply save(CommandContext &ctx, bool isNew)
{
    Params p(ctx.data);
    // A new register uses cod 0, which the duplicate-name query's "cod <> ?" compares against.
    const qint64 cod = isNew ? 0 : p.integer(QStringLiteral("cod"), 1, std::numeric_limits<qint64>::max() / 2);
    const QString nome = p.text(QStringLiteral("nome"), QString()).trimmed();
    const QString abre = p.text(QStringLiteral("hrsabtr"), QString());
    const QString fecha = p.text(QStringLiteral("hrsfecha"), QString());
    const bool controlled = p.flag(QStringLiteral("ctrlfnccxvnd"), false);
    if (!p.ok())
        return Envelope::failure(p.error());
    if (nome.isEmpty())
        return Envelope::failure(QStringLiteral("Nome é obrigatório"));
    // size() counts UTF-16 code units, not characters.
    if (nome.size() > 60)
        return Envelope::failure(QStringLiteral("O nome do caixa deve ter no máximo 60 caracteres"));
    const std::optional<QString> hrsabtr = timeField(abre);
    const std::optional<QString> hrsfecha = timeField(fecha);
    if (!hrsabtr)
        return Envelope::failure(QStringLiteral("Hora de abertura inválida: use HH:MM"));
    if (!hrsfecha)
        return Envelope::failure(QStringLiteral("Hora de fechamento inválida: use HH:MM"));

    Database &db = ctx.services.db;
    // Finds another register of the same company with the same name ignoring case. When renaming,
    // the register's own row is excluded.
    QSqlQuery *q =
        db.cached(QStringLiteral("SELECT cod FROM caixa WHERE empresa_cod = ? AND lower(nome) = lower(?) AND cod <> ?"),
                  {ctx.empresaCod(), nome, cod});
    if (!q)
        return Envelope::failure(Database::internalError());
    if (q->next())
        return Envelope::failure(QStringLiteral("Já existe um caixa com o nome %1").arg(nome));

    QSqlQuery write(db.handle());
    // New registers are always created enabled, with staabtrfch set to 1.
    if (isNew) {
        if (!db.run(write,
                    QStringLiteral("INSERT INTO caixa (empresa_cod, nome, hrsabtr, hrsfecha, ctrlfnccxvnd, staabtrfch) "
                                   "VALUES (?, ?, ?, ?, ?, 1)"),
                    {ctx.empresaCod(), nome, *hrsabtr, *hrsfecha, controlled ? 1 : 0}))
            return Envelope::failure(Database::internalError());
        const qint64 created = write.lastInsertId().toLongLong();
        // Whoever creates a controlled register may use it.
        QSqlQuery grant(db.handle());
        // The creator is linked only when the register is controlled. Nothing else here adds users
        // to caixa_usuario.
        if (controlled
            && !db.run(grant, QStringLiteral("INSERT INTO caixa_usuario (caixa_cod, usuario_cod) VALUES (?, ?)"),
                       {created, ctx.usuarioCod()}))
            return Envelope::failure(Database::internalError());
        return Envelope::success(QJsonObject{{QStringLiteral("cod"), created}}, QStringLiteral("Caixa cadastrado"));
    }
    // Changing a register leaves staabtrfch and the caixa_usuario links as they were.
    if (!db.run(write,
                QStringLiteral("UPDATE caixa SET nome = ?, hrsabtr = ?, hrsfecha = ?, ctrlfnccxvnd = ? "
                               "WHERE cod = ? AND empresa_cod = ?"),
                {nome, *hrsabtr, *hrsfecha, controlled ? 1 : 0, cod, ctx.empresaCod()}))
        return Envelope::failure(Database::internalError());
    // Zero rows means the code does not exist in the session's company.
    if (write.numRowsAffected() == 0)
        return Envelope::failure(QStringLiteral("Caixa %1 não encontrado").arg(cod));
    return Envelope::success(QJsonObject{{QStringLiteral("cod"), cod}}, QStringLiteral("Caixa alterado"));
}

Reply novo(CommandContext &ctx)
{
    return save(ctx, true);
}

Reply alterar(CommandContext &ctx)
{
    return save(ctx, false);
}

// excluir: `cod`; a register with sessions keeps its history and stays.
Reply excluir(CommandContext &ctx)
{
    // Only registers that never had a session can be deleted. The open-session check comes first,
    // so its message takes precedence.
    Params p(ctx.data);
    const qint64 cod = p.integer(QStringLiteral("cod"), 1, std::numeric_limits<qint64>::max() / 2);
    if (!p.ok())
        return Envelope::failure(p.error());
    Database &db = ctx.services.db;
    QSqlQuery *q =
        db.cached(QStringLiteral("SELECT (SELECT COUNT(*) FROM caixa_sessao s WHERE s.codcx = c.cod), "
                                 "(SELECT COUNT(*) FROM caixa_sessao s WHERE s.codcx = c.cod AND s.status = 'A') "
                                 "FROM caixa c WHERE c.cod = ? AND c.empresa_cod = ?"),
                  {cod, ctx.empresaCod()});
    if (!q)
        return Envelope::failure(Database::internalError());
    if (!q->next())
        return Envelope::failure(QStringLiteral("Caixa %1 não encontrado").arg(cod));
    if (q->value(1).toLongLong() > 0)
        return Envelope::failure(QStringLiteral("O caixa tem uma sessão aberta e não pode ser excluído"));
    if (q->value(0).toLongLong() > 0)
        return Envelope::failure(QStringLiteral("O caixa tem sessões registradas e não pode ser excluído"));
    QSqlQuery del(db.handle());
    if (!db.run(del, QStringLiteral("DELETE FROM caixa WHERE cod = ? AND empresa_cod = ?"), {cod, ctx.empresaCod()}))
        return Envelope::failure(Database::internalError());
    return Envelope::success(QJsonObject{{QStringLiteral("cod"), cod}}, QStringLiteral("Caixa excluído"));
}

// Every caixa command needs a company session and the function comercial.caixas. The per-register
// allow-list is an extra check on top, made in usableRegister.
const CommandTable kTable{
    {"caixa.listar", Access::Company, &listar, "comercial.caixas"},
    {"caixa.ctrllistar", Access::Company, &ctrllistar, "comercial.caixas"},
    {"caixa.abrir", Access::Company, &abrir, "comercial.caixas"},
    {"caixa.fechar", Access::Company, &fechar, "comercial.caixas"},
    {"caixa.forcararfechar", Access::Company, &forcarFechar, "comercial.caixas"},
    {"caixa.novo", Access::Company, &novo, "comercial.caixas"},
    {"caixa.alterar", Access::Company, &alterar, "comercial.caixas"},
    {"caixa.excluir", Access::Company, &excluir, "comercial.caixas"},
};

} // namespace

} // namespace orvala::server

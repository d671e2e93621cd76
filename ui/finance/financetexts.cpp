/*
 * Holds the small tables and rules that the Finance lists and forms share. The status tables are
 * function-local statics, built on first use and returned by reference, while the party kinds are
 * a fresh list on every call. Both side texts come from sideVerb. The overdue tests read a title's
 * JSON, and two readers turn typed text into numbers with a fallback.
 */
#include "ui/finance/financetexts.h"

#include "ui/shell/widgets/jsontext.h"
#include "ui/shell/widgets/typednumber.h"

namespace orvala::finance {

const CodeTable &titleStatuses()
{
    static const CodeTable table{
        {QStringLiteral("A"), QStringLiteral("Pendente"), Tone::Warning},
        {QStringLiteral("F"), QStringLiteral("Baixado"), Tone::Success},
        {QStringLiteral("P"), QStringLiteral("Parcial"), Tone::Info},
        {QStringLiteral("R"), QStringLiteral("Renegoc."), Tone::Muted},
        {QStringLiteral("I"), QStringLiteral("Cobrança"), Tone::Info},
        {QStringLiteral("L"), QStringLiteral("Lixeira"), Tone::Muted},
    };
    return table;
}

const CodeTable &postingStatuses()
{
    static const CodeTable table{
        {QStringLiteral("A"), QStringLiteral("Pendente"), Tone::Warning},
        {QStringLiteral("F"), QStringLiteral("Conciliado"), Tone::Success},
        {QStringLiteral("C"), QStringLiteral("Cancelado"), Tone::Danger},
        {QStringLiteral("L"), QStringLiteral("Lixeira"), Tone::Muted},
    };
    return table;
}

QList<std::pair<QString, QString>> partyKinds()
{
    return {{QStringLiteral("C"), QStringLiteral("Cliente")},
            {QStringLiteral("F"), QStringLiteral("Fornecedor")},
            {QStringLiteral("L"), QStringLiteral("Funcionário")}};
}

QString sideVerb(const QString &side)
{
    return side == u"C" ? QStringLiteral("Receber") : QStringLiteral("Pagar");
}

QString sideTitle(const QString &side)
{
    return QStringLiteral("Contas a ") + sideVerb(side);
}

bool isOverdue(const QJsonObject &title, const QString &todayIso)
{
    const QString status = json::text(title, "status");
    if (status != u"A" && status != u"P")
        return false;
    // yyyy-mm-dd texts sort in the same order as the dates they name, so a plain string comparison
    // decides; a title with no due date is never overdue.
    const QString due = json::text(title, "dtavnc").section(u'T', 0, 0);
    return !due.isEmpty() && due < todayIso;
}

bool isMarkedOverdue(const QJsonObject &title, const QString &todayIso)
{
    // A partly paid (P) title can be overdue yet is left unmarked, because only status A passes
    // this test.
    return json::text(title, "status") == u"A" && isOverdue(title, todayIso);
}

double typedAmount(const QString &text)
{
    return readTypedNumber(text).value_or(0.0);
}

qint64 typedInteger(const QString &text, qint64 fallback)
{
    bool ok = false;
    // Surrounding blanks are dropped first; text such as "12,5", "12a" or an empty box gives the
    // fallback.
    const qint64 v = text.trimmed().toLongLong(&ok);
    return ok ? v : fallback;
}

} // namespace orvala::finance

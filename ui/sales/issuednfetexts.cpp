/*
 * Builds the paged request of the issued NF-e list and the short texts and tones its columns show.
 * Each function is pure. Today's date comes in as an argument rather than being read here, so the
 * request depends only on its inputs.
 */
#include "ui/sales/issuednfetexts.h"

#include "ui/shell/widgets/formatters.h"

namespace orvala::sales::nfe {

QJsonObject request(const QString &tab, const QString &search, const QString &start, const QString &end, int page,
                    const QString &today)
{
    // The offset is the page times 50, so page 2 gives offset 100.
    QJsonObject r{{QStringLiteral("limite"), kPageSize}, {QStringLiteral("offset"), page * kPageSize}};
    if (tab == u"hoje") {
        r.insert(QStringLiteral("tipo_filtro"), 0);
    } else {
        r.insert(QStringLiteral("tipo_filtro"), 8);
        r.insert(QStringLiteral("data1"), start.trimmed().isEmpty() ? today : start.trimmed());
        r.insert(QStringLiteral("data2"), end.trimmed().isEmpty() ? today : end.trimmed());
        if (tab == u"autorizadas")
            r.insert(QStringLiteral("situacao"), QStringLiteral("Autorizada"));
        else if (tab == u"canceladas")
            r.insert(QStringLiteral("situacao"), QStringLiteral("Cancelada"));
        else if (tab == u"lixeira")
            r.insert(QStringLiteral("lixeira"), true);
    }
    const QString text = search.trimmed();
    if (!text.isEmpty()) {
        // On "hoje" a searched request carries no dates, because only the other tabs insert them.
        // On "lixeira" the lixeira flag stays alongside the search.
        r.insert(QStringLiteral("tipo_filtro"), 1);
        r.insert(QStringLiteral("filtro"), text);
        r.remove(QStringLiteral("situacao"));
    }
    return r;
}

QString protocol(const QString &nprot)
{
    if (nprot.isEmpty())
        return QStringLiteral("—");
    // A 20-character nprot shows its first 15 characters plus "…", which is 16 characters in all.
    return nprot.size() > 15 ? nprot.left(15) + QStringLiteral("…") : nprot;
}

Tone situationTone(const QString &situacao)
{
    const QString s = situacao.trimmed().toLower();
    if (s == u"autorizada")
        return Tone::Success;
    if (s == u"cancelada")
        return Tone::Danger;
    if (s == u"denegada")
        return Tone::Warning;
    if (s == u"em processo")
        return Tone::Info;
    return Tone::Muted;
}

QString environment(const QJsonValue &tpamb)
{
    // Any value that fmt::number does not read as 1 gives "Hml".
    return fmt::number(tpamb) == 1 ? QStringLiteral("Prod") : QStringLiteral("Hml");
}

Tone environmentTone(const QJsonValue &tpamb)
{
    return fmt::number(tpamb) == 1 ? Tone::Info : Tone::Warning;
}

QString emailed(const QJsonValue &emailsend)
{
    const double n = fmt::number(emailsend);
    // Any count not above zero reads "Não"; otherwise fmt::count formats n inside "Sim (…x)".
    return n > 0 ? QStringLiteral("Sim (%1x)").arg(fmt::count(n)) : QStringLiteral("Não");
}

} // namespace orvala::sales::nfe

/*
 * Turns raw customer, credit limit, address and contact JSON rows into the words, colours and
 * one-line texts the customer screens show. Each function stands alone and keeps no state. Codes
 * that are not listed pass through unchanged. Blank parts are dropped before joining, so a missing
 * number or UF leaves no stray separator.
 */
#include "ui/sales/customertexts.h"

#include "ui/shell/widgets/jsontablemodel.h"
#include "ui/shell/widgets/jsontext.h"

#include <QStringList>

#include <algorithm>

namespace orvala::sales::customer {

namespace {

using json::text;

// Keeps the parts that are not blank after trimming, but unchanged, and joins them. For example,
// {"Campinas", ""} with " / " gives "Campinas", and all-blank parts give an empty string.
QString joined(const QStringList &parts, const QString &separator)
{
    QStringList present;
    for (const QString &p : parts) {
        if (!p.trimmed().isEmpty())
            present.append(p);
    }
    return present.join(separator);
}

} // namespace

bool isLegalPerson(const QJsonObject &row)
{
    // Only an exact "J" returns true; any other value, empty included, returns false, so
    // documentOf then reads cpf.
    return text(row, "stafisjrd") == u"J";
}

QString documentOf(const QJsonObject &row)
{
    const QString doc = isLegalPerson(row) ? text(row, "cgc") : text(row, "cpf");
    return json::orDash(doc);
}

QString cityOf(const QJsonObject &row)
{
    const QString city = text(row, "nomemun");
    const QString uf = text(row, "uf");
    // Without a city, the UF is not shown on its own: an empty nomemun with uf "SP" gives "—",
    // while "Campinas" with no uf gives "Campinas".
    if (city.isEmpty())
        return QStringLiteral("—");
    return uf.isEmpty() ? city : city + QStringLiteral(" / ") + uf;
}

QString limitTypeName(const QString &code)
{
    if (code == u"C")
        return QStringLiteral("Comercial");
    if (code == u"F")
        return QStringLiteral("Financeiro");
    if (code == u"S")
        return QStringLiteral("Sistema");
    // An unknown code comes back as given, so a new code still shows instead of a blank;
    // limitStatusLabel follows the same rule.
    return code;
}

QString limitStatusLabel(const QString &code)
{
    if (code == u"A")
        return QStringLiteral("Ativo");
    if (code == u"I")
        return QStringLiteral("Inativo");
    if (code == u"B")
        return QStringLiteral("Bloqueado");
    return code;
}

QString limitStatusColour(const QString &code)
{
    if (code == u"A")
        return QStringLiteral("green");
    if (code == u"B")
        return QStringLiteral("red");
    // Inactive and every unknown code fall to gray.
    return QStringLiteral("gray");
}

double creditUsage(double limit, double used)
{
    // A zero or negative limit counts as no limit and returns 0, which also avoids dividing by
    // zero.
    if (limit <= 0)
        return 0;
    // The result is capped at 100 but not floored: limit 1000 with used 1250 gives 100, and used
    // 250 gives 25.
    return std::min(100.0, used / limit * 100.0);
}

QString usageColour(double usage)
{
    // Both thresholds are inclusive: 90 is red, while 89.9 and 70 are amber.
    if (usage >= 90)
        return QStringLiteral("red");
    if (usage >= 70)
        return QStringLiteral("amber");
    return QStringLiteral("green");
}

bool isCredit(const QString &tipcd)
{
    return tipcd.trimmed() == u"CR";
}

QString addressTypeName(const QJsonValue &tpoend)
{
    // A missing value, a null value and a blank code all read as the generic "Endereço"; any other
    // unknown code is shown as itself.
    if (tpoend.isUndefined() || tpoend.isNull())
        return QStringLiteral("Endereço");
    const QString code = json::text(tpoend).trimmed();
    if (code == u"E")
        return QStringLiteral("Entrega");
    if (code == u"C")
        return QStringLiteral("Cobrança");
    if (code == u"O")
        return QStringLiteral("Outros");
    return code.isEmpty() ? QStringLiteral("Endereço") : code;
}

QString contactTypeName(const QJsonValue &tpotel)
{
    const QString code = json::text(tpotel).trimmed();
    if (code.isEmpty())
        return QStringLiteral("Contato");
    if (code == u"F")
        return QStringLiteral("Fixo");
    if (code == u"C")
        return QStringLiteral("Celular");
    if (code == u"W")
        return QStringLiteral("WhatsApp");
    if (code == u"E")
        return QStringLiteral("E-mail");
    if (code == u"O")
        return QStringLiteral("Outros");
    return code;
}

QString streetLine(const QJsonObject &address)
{
    QString line = text(address, "endrco");
    const QString number = text(address, "numend");
    const QString complement = text(address, "compend");
    // The number and the complement are added only when they are not blank, but the street is kept
    // even when it is empty, so a row with only numend "12" gives ", 12".
    if (!number.trimmed().isEmpty())
        line += QStringLiteral(", ") + number;
    if (!complement.trimmed().isEmpty())
        line += QStringLiteral(" - ") + complement;
    return line;
}

QString cityLine(const QJsonObject &address)
{
    QString line = joined({text(address, "cidade"), text(address, "uf")}, QStringLiteral(" / "));
    const QString cep = text(address, "cep");
    // The CEP is appended even when city and UF are both blank, and the line then starts with the
    // " — CEP " text.
    if (!cep.trimmed().isEmpty())
        line += QStringLiteral(" — CEP ") + cep;
    return line;
}

QString phoneLine(const QJsonObject &contact)
{
    return joined({text(contact, "dddtel"), text(contact, "numtel")}, QStringLiteral(" "));
}

} // namespace orvala::sales::customer

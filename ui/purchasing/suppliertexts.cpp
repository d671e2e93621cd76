/*
 * Turns supplier rows and their address and contact objects, all read as JSON, into the strings
 * the supplier screens show. Fields are read through json::text and mostly trimmed before they are
 * tested, so blank or space-only values count as missing. Some helpers fall back to "—" or a
 * neutral label when data is empty, and cityLine formats its CEP through postalCode.
 */
#include "ui/purchasing/suppliertexts.h"

#include "ui/shell/widgets/jsontext.h"

#include <QStringList>

namespace orvala::purchasing::supplier {

using json::text;

bool isLegalEntity(const QJsonObject &row)
{
    // Only an exact "J" after trimming counts as a legal entity; any other value, an empty one
    // included, makes the row a natural person for kindBadge and document as well.
    return text(row, "stafisjrd").trimmed() == u"J";
}

QString kindBadge(const QJsonObject &row)
{
    return isLegalEntity(row) ? QStringLiteral("PJ") : QStringLiteral("PF");
}

QString shownName(const QJsonObject &row)
{
    // A trade name made only of spaces counts as absent, so the row falls back to json::textOrDash
    // on the legal name.
    const QString trade = text(row, "nomefnt").trimmed();
    return trade.isEmpty() ? json::textOrDash(row, "nome") : trade;
}

QString nameUnder(const QJsonObject &row)
{
    // Uses the same test as shownName, so the legal name goes underneath only when the trade name
    // took the headline and is never shown twice; it is returned untrimmed.
    return text(row, "nomefnt").trimmed().isEmpty() ? QString() : text(row, "nome");
}

QString document(const QJsonObject &row)
{
    // Chooses cgc or cpf by the same kind test as the badge, so a row without "J" shows its cpf
    // even when only cgc is filled.
    return text(row, isLegalEntity(row) ? "cgc" : "cpf").trimmed();
}

QString cityOf(const QJsonObject &row)
{
    const QString city = text(row, "nomemun").trimmed();
    // Without a city the state is dropped too: nomemun "" with uf "SP" gives "—", while nomemun
    // "Santos" with uf "" gives "Santos / ".
    if (city.isEmpty())
        return QStringLiteral("—");
    return city + QStringLiteral(" / ") + text(row, "uf").trimmed();
}

QString addressOf(const QJsonObject &row)
{
    const QString street = text(row, "endrco").trimmed();
    if (street.isEmpty())
        return QStringLiteral("—");
    const QString number = text(row, "numend").trimmed();
    // The number is added only after a street: "Rua A" with "12" gives "Rua A, 12", and with a
    // blank number just "Rua A".
    return number.isEmpty() ? street : street + QStringLiteral(", ") + number;
}

QString addressKind(const QJsonValue &tpoend)
{
    // Codes are matched after trimming and case-sensitively; an unknown or empty code gets the
    // neutral "Endereço".
    const QString code = json::text(tpoend).trimmed();
    if (code == u"E")
        return QStringLiteral("Entrega");
    if (code == u"C")
        return QStringLiteral("Cobrança");
    if (code == u"O")
        return QStringLiteral("Outros");
    return QStringLiteral("Endereço");
}

QString contactKind(const QJsonValue &tpotel)
{
    // Same matching as addressKind; lowercase or unknown codes fall to "Contato".
    const QString code = json::text(tpotel).trimmed();
    if (code == u"F")
        return QStringLiteral("Fixo");
    if (code == u"C")
        return QStringLiteral("Celular");
    if (code == u"W")
        return QStringLiteral("WhatsApp");
    if (code == u"O")
        return QStringLiteral("Outros");
    return QStringLiteral("Contato");
}

QString streetLine(const QJsonObject &address)
{
    // Unlike addressOf there is no dash fallback: with an empty endrco the line may start with ",
    // 12" or be empty.
    QString line = text(address, "endrco").trimmed();
    const QString number = text(address, "numend").trimmed();
    const QString complement = text(address, "compend").trimmed();
    if (!number.isEmpty())
        line += QStringLiteral(", ") + number;
    if (!complement.isEmpty())
        line += QStringLiteral(" - ") + complement;
    return line;
}

QString cityLine(const QJsonObject &address)
{
    QStringList parts;
    // Only non-empty parts are joined, so a missing state leaves the city alone with no trailing
    // separator.
    for (const char *field : {"cidade", "uf"}) {
        const QString part = text(address, field).trimmed();
        if (!part.isEmpty())
            parts << part;
    }
    QString line = parts.join(QStringLiteral(" / "));
    const QString cep = text(address, "cep").trimmed();
    // The CEP suffix is added even when city and state are both empty, giving a line that starts
    // with " — CEP".
    if (!cep.isEmpty())
        line += QStringLiteral(" — CEP ") + postalCode(cep);
    return line;
}

QString phoneLine(const QJsonObject &contact)
{
    QStringList parts;
    for (const char *field : {"dddtel", "numtel"}) {
        const QString part = text(contact, field).trimmed();
        if (!part.isEmpty())
            parts << part;
    }
    // "11" and "5555-0000" give "11 5555-0000"; either part alone shows by itself, and both empty
    // give an empty string.
    return parts.join(u' ');
}

QString postalCode(const QString &cep)
{
    const QString trimmed = cep.trimmed();
    // Only exactly eight digits are reformatted: "01310100" becomes "01310-100", while "01310-100"
    // or seven digits come back trimmed but otherwise unchanged.
    bool digits = trimmed.size() == 8;
    for (const QChar c : trimmed)
        digits = digits && c.isDigit();
    return digits ? trimmed.left(5) + QStringLiteral("-") + trimmed.mid(5) : trimmed;
}

} // namespace orvala::purchasing::supplier

#pragma once

// How the customer screens word and colour their values.

#include <QJsonObject>
#include <QString>

namespace orvala::sales::customer {

bool isLegalPerson(const QJsonObject &row);    // stafisjrd "J"
QString documentOf(const QJsonObject &row);    // cgc (PJ) or cpf; "—" when empty
QString cityOf(const QJsonObject &row);        // "{nomemun} / {uf}", nomemun alone, or "—"
QString limitTypeName(const QString &code);    // C Comercial, F Financeiro, S Sistema
QString limitStatusLabel(const QString &code); // A Ativo, I Inativo, B Bloqueado
QString limitStatusColour(const QString &code);
// Share of the limit used, 0–100 (0 without a limit).
double creditUsage(double limit, double used);
QString usageColour(double usage);   // red ≥ 90, amber ≥ 70, else green
bool isCredit(const QString &tipcd); // "CR" after trimming
QString addressTypeName(const QJsonValue &tpoend);
QString contactTypeName(const QJsonValue &tpotel);
QString streetLine(const QJsonObject &address); // "{endrco}, {numend} - {compend}"
QString cityLine(const QJsonObject &address);   // "{cidade} / {uf} — CEP {cep}"
QString phoneLine(const QJsonObject &contact);  // "{dddtel} {numtel}"

} // namespace orvala::sales::customer

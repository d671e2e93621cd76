#pragma once

// How the supplier screens word their values.

#include <QJsonObject>
#include <QString>

namespace orvala::purchasing::supplier {

bool isLegalEntity(const QJsonObject &row);     // stafisjrd "J"
QString kindBadge(const QJsonObject &row);      // "PJ" or "PF"
QString shownName(const QJsonObject &row);      // trade name, else legal name
QString nameUnder(const QJsonObject &row);      // the legal name when a trade name is shown, else empty
QString document(const QJsonObject &row);       // cgc (PJ) or cpf, as stored
QString cityOf(const QJsonObject &row);         // "{nomemun} / {uf}", else "—"
QString addressOf(const QJsonObject &row);      // "{endrco}, {numend}", endrco alone, or "—"
QString addressKind(const QJsonValue &tpoend);  // E Entrega, C Cobrança, O Outros, else "Endereço"
QString contactKind(const QJsonValue &tpotel);  // F Fixo, C Celular, W WhatsApp, O Outros, else "Contato"
QString streetLine(const QJsonObject &address); // "{endrco}, {numend} - {compend}"
QString cityLine(const QJsonObject &address);   // "{cidade} / {uf} — CEP {cep}"
QString phoneLine(const QJsonObject &contact);  // "{dddtel} {numtel}"
QString postalCode(const QString &cep);         // 8 digits as 00000-000

} // namespace orvala::purchasing::supplier

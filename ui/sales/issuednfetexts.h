#pragma once

// The rules of the issued NF-e list as pure functions: the request of a
// page, and how a note's situation, environment, protocol and e-mails read.

#include "ui/shell/widgets/tone.h"

#include <QJsonObject>
#include <QString>

namespace orvala::sales::nfe {

inline constexpr int kPageSize = 50;

// The request of page `page` on tab `tab` ("hoje", "periodo",
// "autorizadas", "canceladas", "lixeira"): `limite`, `offset`;
// `tipo_filtro` 0 on "Hoje", else 8 with `data1`/`data2` (today, yyyy-mm-dd,
// for an empty date), `situacao` on "Autorizadas"/"Canceladas", `lixeira`
// on "Lixeira"; a search (trimmed, not empty) makes it `tipo_filtro` 1 with
// `filtro` and drops `situacao`, keeping the dates and `lixeira`.
QJsonObject request(const QString &tab, const QString &search, const QString &start, const QString &end, int page,
                    const QString &today);

// The first 15 characters, then "…" when longer; "—" when empty.
QString protocol(const QString &nprot);
// The tone of a situation (by its lower-case text).
Tone situationTone(const QString &situacao);
// "Prod" when `tpamb` is 1, else "Hml"; and their tones.
QString environment(const QJsonValue &tpamb);
Tone environmentTone(const QJsonValue &tpamb);
// "Sim ({n}x)" when sent at least once, else "Não".
QString emailed(const QJsonValue &emailsend);

} // namespace orvala::sales::nfe

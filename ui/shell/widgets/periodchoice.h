#pragma once

// A period of dashboards and reports ("Mês Atual", "Este Ano",
// "Personalizado"…) and what it sends: `ano` with `mes`, `ano` alone,
// `dataini` with `datafim`, or nothing; and the first and last day it
// covers. Dates come from the workstation's own calendar.

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace orvala {

struct PeriodChoice
{
    enum class Kind {
        Today,         // `dataini` = `datafim` = today
        LastDays,      // the last `days` days up to today, as `dataini`/`datafim`
        CurrentMonth,  // `ano`, `mes`
        PreviousMonth, // `ano`, `mes` of the month before (December in January)
        CurrentYear,   // `ano`
        PreviousYear,  // `ano` − 1
        Rolling,       // nothing sent (the server's own window, "12 meses")
        NextDays,      // today and the next `days` days, as `dataini`/`datafim`
        FirstHalf,     // 1 January to 30 June of this year, as `dataini`/`datafim`
        SecondHalf,    // 1 July to 31 December of this year, as `dataini`/`datafim`
        Custom,        // `dataini`, `datafim` from the two date fields
    };

    Kind kind = Kind::CurrentMonth;
    QString label;
    int days = 0; // LastDays; Rolling: the days covered, for the date range

    // The request fields on `today`; Custom sends the two texts as given
    // (empty text when a field is empty).
    QJsonObject fields(const QDate &today, const QString &customStart = {}, const QString &customEnd = {}) const;
    // The first and last day covered (yyyy-mm-dd); Custom gives the texts.
    std::pair<QString, QString> range(const QDate &today, const QString &customStart = {},
                                      const QString &customEnd = {}) const;
    // The year the period names (`ano` when sent), else none.
    std::optional<int> year(const QDate &today) const;
    // The same period one step earlier, for comparisons (none for Custom
    // and Rolling).
    std::optional<PeriodChoice> previous() const;

    // "Mês Atual", "Mês Anterior", "Este Ano", "Ano Anterior", "Personalizado".
    static QList<PeriodChoice> dashboard();
    // "Mês atual", "Último mês", "Este ano", "12 meses".
    static QList<PeriodChoice> purchasing();
    // "Hoje", "Últimos 7 dias", "Mês Atual", "Personalizado".
    static QList<PeriodChoice> recent();
    // "30 dias", "60 dias", "90 dias" ahead, "Personalizado".
    static QList<PeriodChoice> ahead();
    // "Este Mês", "Mês Anterior", "Este Ano", "1º Semestre", "2º Semestre", "Personalizado".
    static QList<PeriodChoice> statement();
};

} // namespace orvala

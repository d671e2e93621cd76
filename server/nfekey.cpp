/*
 * Builds and checks the 44-digit NF-e access key. make() joins fixed-width fields into 43 digits
 * and appends checkDigit's result; isValid() recomputes that digit from the first 43 and compares
 * it with the last.
 */
#include "server/nfekey.h"

#include <QHash>

namespace orvala::server::nfekey {

int stateCode(const QString &uf)
{
    static const QHash<QString, int> codes{
        {QStringLiteral("RO"), 11}, {QStringLiteral("AC"), 12}, {QStringLiteral("AM"), 13}, {QStringLiteral("RR"), 14},
        {QStringLiteral("PA"), 15}, {QStringLiteral("AP"), 16}, {QStringLiteral("TO"), 17}, {QStringLiteral("MA"), 21},
        {QStringLiteral("PI"), 22}, {QStringLiteral("CE"), 23}, {QStringLiteral("RN"), 24}, {QStringLiteral("PB"), 25},
        {QStringLiteral("PE"), 26}, {QStringLiteral("AL"), 27}, {QStringLiteral("SE"), 28}, {QStringLiteral("BA"), 29},
        {QStringLiteral("MG"), 31}, {QStringLiteral("ES"), 32}, {QStringLiteral("RJ"), 33}, {QStringLiteral("SP"), 35},
        {QStringLiteral("PR"), 41}, {QStringLiteral("SC"), 42}, {QStringLiteral("RS"), 43}, {QStringLiteral("MS"), 50},
        {QStringLiteral("MT"), 51}, {QStringLiteral("GO"), 52}, {QStringLiteral("DF"), 53},
    };
    // Trimmed and uppercased, so " sp" finds "SP"; an unknown state gives 0, which make() writes
    // as "00".
    return codes.value(uf.trimmed().toUpper(), 0);
}

int checkDigit(const QString &digits43)
{
    int sum = 0;
    int weight = 2;
    // Weights run 2 to 9 from the rightmost digit and then start again at 2. For "12": 2×2 + 1×3 =
    // 7, rest 7, check digit 11 − 7 = 4.
    for (qsizetype i = digits43.size() - 1; i >= 0; --i) {
        sum += digits43.at(i).digitValue() * weight;
        weight = weight == 9 ? 2 : weight + 1;
    }
    const int rest = sum % 11;
    // Remainders 0 and 1 give the digit 0, so the result is always a single digit.
    return rest < 2 ? 0 : 11 - rest;
}

QString make(const QString &uf, const QDate &issued, const QString &cnpj, int serie, qint64 number, int code)
{
    // Widths are 2 (state), 4 (yyMM), 14 (CNPJ, zero-padded on the left, or its last 14
    // characters), 2 (model 55), 3 (series), 9 (number), 1 (issue form) and 8 (code): 43 digits in
    // all.
    const QString base =
        QStringLiteral("%1%2%3%4")
            .arg(stateCode(uf), 2, 10, QChar(u'0'))
            .arg(issued.toString(QStringLiteral("yyMM")), cnpj.rightJustified(14, u'0').right(14), QStringLiteral("55"))
        + QStringLiteral("%1%2").arg(serie, 3, 10, QChar(u'0')).arg(number, 9, 10, QChar(u'0')) + QStringLiteral("1")
        + QStringLiteral("%1").arg(code, 8, 10, QChar(u'0'));
    return base + QString::number(checkDigit(base));
}

bool isValid(const QString &key)
{
    if (key.size() != 44)
        return false;
    for (const QChar c : key) {
        if (!c.isDigit())
            return false;
    }
    return checkDigit(key.left(43)) == key.at(43).digitValue();
}

} // namespace orvala::server::nfekey

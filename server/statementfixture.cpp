/*
 * Builds two sample bank statements from the demo database. Each uses one company-1 account's
 * postings over the month before the reconciliation module was seeded. The OFX drops some
 * postings, shifts some by a day or two and adds a fixed list of bank-only lines. The semicolon
 * CSV holds every posting. writeStatementFixtures reads both accounts before writing anything, and
 * returns the first failure as a message or nullopt on success.
 */
#include "server/statementfixture.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QSqlQuery>

namespace orvala::server {

namespace {

struct Posting
{
    QDate date;
    qint64 cents = 0; // signed
    QString memo;
};

// Type 'C' keeps its value and every other type is negated, so the sign tells credit from debit.
// Only status A or F counts.
std::optional<QList<Posting>> postingsOf(QSqlDatabase db, const QString &account, QString &error)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT l.dtalnc, CASE WHEN l.tiplnc = 'C' THEN l.vlr ELSE -l.vlr END, l.histcmp "
                             "FROM lancamento l JOIN cntfin c ON c.id = l.idcnt WHERE c.empresa_cod = 1 AND "
                             "c.nome = ? AND l.status IN ('A', 'F') AND l.dtalnc >= ? AND l.dtalnc < ? "
                             "ORDER BY l.dtalnc, l.id"));
    QSqlQuery when(db);
    if (!when.exec(QStringLiteral("SELECT semeado_em FROM schema_versao WHERE modulo = 'conciliacao'"))
        || !when.next()) {
        error = QStringLiteral("banco de dados sem a conciliação bancária");
        return std::nullopt;
    }
    // Only the ISO date part is read. Whatever day of the month the seeding fell on, first is day
    // 1 of the month before, and the query runs up to day 1 of the seeding month, excluded.
    const QDate created = QDate::fromString(when.value(0).toString().left(10), Qt::ISODate);
    const QDate first = QDate(created.year(), created.month(), 1).addMonths(-1);
    q.addBindValue(account);
    q.addBindValue(first.toString(Qt::ISODate));
    q.addBindValue(first.addMonths(1).toString(Qt::ISODate));
    if (!q.exec()) {
        error = QStringLiteral("lançamentos de %1").arg(account);
        return std::nullopt;
    }
    QList<Posting> out;
    while (q.next())
        out.append({QDate::fromString(q.value(0).toString().left(10), Qt::ISODate), q.value(1).toLongLong(),
                    q.value(2).toString()});
    return out;
}

QString amount(qint64 cents, QChar decimal)
{
    // Worked: -1290 gives "-12.90" with '.', and 5 gives "0.05". The sign is written once, ahead
    // of the whole part, and the cents are padded to two digits.
    const qint64 abs = cents < 0 ? -cents : cents;
    return QStringLiteral("%1%2%3%4")
        .arg(cents < 0 ? QStringLiteral("-") : QString())
        .arg(abs / 100)
        .arg(decimal)
        .arg(abs % 100, 2, 10, QLatin1Char('0'));
}

bool write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QByteArray ofx(const QList<Posting> &postings)
{
    struct Line
    {
        QDate date;
        qint64 cents;
        QString memo, fitid;
    };
    QList<Line> lines;
    int n = 0;
    for (qsizetype i = 0; i < postings.size(); ++i) {
        // Indexes 7, 17, 27 and so on are dropped, so 50 postings lose 5.
        if (i % 10 == 7)
            continue; // left out: the books hold it, the bank not
        const Posting &p = postings.at(i);
        // An index with i % 6 == 1 moves one day later. Otherwise i % 11 == 3 moves two days, so
        // index 25 moves one and index 14 moves two.
        const int shift = i % 6 == 1 ? 1 : (i % 11 == 3 ? 2 : 0);
        // FITIDs follow the order in which lines are built, before sorting, so after the sort they
        // are not in date order.
        lines.append({p.date.addDays(shift), p.cents, p.memo, QStringLiteral("SIC%1").arg(++n, 6, 10, QChar(u'0'))});
    }
    static const std::pair<const char *, qint64> kBankOnly[] = {
        {"TARIFA MANUTENÇÃO CONTA", -1290},
        {"IOF", -347},
        {"JUROS CHEQUE ESPECIAL", -2188},
        {"RENDIMENTO APLICAÇÃO", 1873},
        {"DEPÓSITO NÃO IDENTIFICADO", 2150},
        {"TARIFA TED", -1050},
        {"ESTORNO TARIFA", 990},
        {"CESTA DE SERVIÇOS", -3290},
        {"TARIFA BOLETO", -275},
        {"CRÉDITO PIX DEVOLVIDO", 1234},
    };
    // Bank-only lines start at the first posting's date, or today when there are none, and fall
    // three days apart, so the tenth lands 27 days later.
    const QDate first = postings.isEmpty() ? QDate::currentDate() : postings.first().date;
    int k = 0;
    for (const auto &[memo, cents] : kBankOnly)
        lines.append({first.addDays(3 * k++), cents, QString::fromUtf8(memo),
                      QStringLiteral("SIC%1").arg(++n, 6, 10, QChar(u'0'))});
    // The sort is stable, so on a shared day the postings stay ahead of the bank-only lines.
    std::stable_sort(lines.begin(), lines.end(), [](const Line &a, const Line &b) { return a.date < b.date; });
    const auto day = [](const QDate &d) { return d.toString(QStringLiteral("yyyyMMdd")); };
    QString text = QStringLiteral("OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\nSECURITY:NONE\r\n"
                                  "ENCODING:USASCII\r\nCHARSET:1252\r\nCOMPRESSION:NONE\r\nOLDFILEUID:NONE\r\n"
                                  "NEWFILEUID:NONE\r\n\r\n<OFX>\r\n<SIGNONMSGSRSV1><SONRS><STATUS><CODE>0"
                                  "<SEVERITY>INFO</STATUS><LANGUAGE>POR</SONRS></SIGNONMSGSRSV1>\r\n"
                                  "<BANKMSGSRSV1><STMTTRNRS><TRNUID>1<STATUS><CODE>0<SEVERITY>INFO</STATUS>\r\n"
                                  "<STMTRS><CURDEF>BRL<BANKACCTFROM><BANKID>756<ACCTID>332100"
                                  "<ACCTTYPE>CHECKING</BANKACCTFROM>\r\n<BANKTRANLIST>\r\n");
    if (!lines.isEmpty())
        text += QStringLiteral("<DTSTART>%1\r\n<DTEND>%2\r\n").arg(day(lines.first().date), day(lines.last().date));
    for (const Line &l : std::as_const(lines)) {
        // A zero amount counts as CREDIT. Each date is posted at noon with the -3 hour BRT offset.
        text += QStringLiteral("<STMTTRN>\r\n<TRNTYPE>%1\r\n<DTPOSTED>%2\r\n<TRNAMT>%3\r\n"
                               "<FITID>%4\r\n<MEMO>%5\r\n</STMTTRN>\r\n")
                    .arg(l.cents >= 0 ? QStringLiteral("CREDIT") : QStringLiteral("DEBIT"),
                         day(l.date) + QStringLiteral("120000[-3:BRT]"), amount(l.cents, u'.'), l.fitid, l.memo);
    }
    text += QStringLiteral("</BANKTRANLIST>\r\n</STMTRS></STMTTRNRS></BANKMSGSRSV1>\r\n</OFX>\r\n");
    // Windows-1252 and Latin-1 agree on every letter written here.
    return text.toLatin1();
}

QByteArray csv(const QList<Posting> &postings)
{
    QString text = QStringLiteral("Data;Descrição;Valor\n");
    for (const Posting &p : postings) {
        // A decimal comma is unambiguous here because fields are split at semicolons.
        QString value = amount(p.cents, u',');
        text += QStringLiteral("%1;\"%2\";%3\n").arg(p.date.toString(QStringLiteral("dd/MM/yyyy")), p.memo, value);
    }
    return text.toUtf8();
}

} // namespace

std::optional<QString> writeStatementFixtures(QSqlDatabase db, const QString &dir)
{
    QString error;
    // Both accounts are read before the disk is touched, so a database failure leaves no folder or
    // file behind.
    const auto sicoob = postingsOf(db, QStringLiteral("Sicoob — C/C 33.210-0"), error);
    if (!sicoob)
        return error;
    const auto itau = postingsOf(db, QStringLiteral("Itaú — C/C 98.765-4"), error);
    if (!itau)
        return error;
    if (!QDir().mkpath(dir))
        return QStringLiteral("pasta %1 não pôde ser criada").arg(dir);
    // The OFX is written first, and if it fails the CSV is not attempted.
    if (!write(QDir(dir).filePath(QStringLiteral("extrato-sicoob.ofx")), ofx(*sicoob))
        || !write(QDir(dir).filePath(QStringLiteral("extrato-itau.csv")), csv(*itau)))
        return QStringLiteral("arquivo não gravado em %1").arg(dir);
    return std::nullopt;
}

} // namespace orvala::server

// Statement import throughput: a generated OFX SGML statement and a CSV sheet
// of 100,000 transactions each, written to files, read as the bank
// reconciliation reads them (the file read included), in MB/s (10^6 bytes)
// and transactions per second, beside a line scan of the same file (read it
// and count its line feeds: the floor any reader of lines pays). Median wall
// time of 5 runs. When built with libofx, also its time on 1,000 and 10,000
// transactions of the same shape, and ours on the same files, in the same run.
//
// Run the release build: build/release/bench/bench_statement [transactions] [--sem-libofx]

#include "statement/statementimport.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#ifdef ORVALA_BENCH_LIBOFX
#include <libofx/libofx.h>
#endif

using namespace orvala::statement;

namespace {

// Median wall time of `repeats` runs, in seconds.
double medianSeconds(int repeats, const std::function<void()> &work)
{
    // Each run's duration goes in its own slot, so one slow run (a cold cache, a scheduler pause)
    // can be sorted away instead of skewing an average.
    std::vector<double> times;
    for (int i = 0; i < repeats; ++i) {
        // steady_clock cannot jump with wall-clock adjustments, so a duration is never negative or
        // stretched by a clock change.
        const auto start = std::chrono::steady_clock::now();
        work();
        times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    // For 5 runs this is index 2, the third of five; with an even count it is the upper of the two
    // middle values. repeats must be at least 1.
    return times[times.size() / 2];
}

// A small deterministic generator, so every run reads the same bytes.
struct Lcg
{
    // Every Lcg starts from the same seed, so the same calls give the same sequence in every run
    // and the files written are byte for byte identical.
    unsigned state = 12345;
    unsigned next() { return state = state * 1103515245u + 12345u; }
    // Drops the low 8 bits, which cycle quickly in this kind of generator, before reducing modulo
    // n; n must not be zero.
    unsigned below(unsigned n) { return (next() >> 8) % n; }
};

// Single-byte memo texts: the OFX writes them as they are, and the CSV converts them to UTF-8
// first. Six entries, matched by below(6).
const char *const kMemos[] = {
    "PAGTO BOLETO FORNECEDOR LTDA",
    "PIX RECEBIDO JOS\xc9 DA CONCEI\xc7\xc3O",
    "TARIFA MANUTEN\xc7\xc3O CONTA",
    "COMPRA CART\xc3O D\xc9"
    "BITO SUPERMERCADO",
    "TED RECEBIDA CLIENTE",
    "SAQUE 24H",
};

// An OFX 1.x statement in Windows-1252, as Brazilian banks write it.
QByteArray makeOfxSgml(int count)
{
    QByteArray out;
    // About 220 bytes per transaction plus 1 KiB for the header and footer, so the appends rarely
    // reallocate.
    out.reserve(qsizetype(count) * 220 + 1024);
    out += "OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\nSECURITY:NONE\r\nENCODING:USASCII\r\nCHARSET:1252\r\n"
           "COMPRESSION:NONE\r\nOLDFILEUID:NONE\r\nNEWFILEUID:NONE\r\n\r\n"
           "<OFX>\r\n<SIGNONMSGSRSV1>\r\n<SONRS>\r\n<STATUS>\r\n<CODE>0\r\n<SEVERITY>INFO\r\n</STATUS>\r\n"
           "<DTSERVER>20240331120000[-3:BRT]\r\n<LANGUAGE>POR\r\n</SONRS>\r\n</SIGNONMSGSRSV1>\r\n"
           "<BANKMSGSRSV1>\r\n<STMTTRNRS>\r\n<TRNUID>1\r\n<STATUS>\r\n<CODE>0\r\n<SEVERITY>INFO\r\n</STATUS>\r\n"
           "<STMTRS>\r\n<CURDEF>BRL\r\n<BANKACCTFROM>\r\n<BANKID>0341\r\n<ACCTID>12345-6\r\n"
           "<ACCTTYPE>CHECKING\r\n</BANKACCTFROM>\r\n<BANKTRANLIST>\r\n"
           "<DTSTART>20240101000000[-3:BRT]\r\n<DTEND>20241231235959[-3:BRT]\r\n";
    Lcg rng;
    char line[512];
    for (int i = 0; i < count; ++i) {
        // The position in the file is spread over the year, folded into 1..28, then given a random
        // 0 or 1, so days run 1..29. Example: count 100000, i 50000 gives 50000*365/100000 = 182,
        // 182 % 28 = 14, day 15 or 16.
        const int day = 1 + (i * 365 / std::max(count, 1)) % 28 + int(rng.below(2));
        // Months climb evenly from 1 to 12 across the file; i 50000 of 100000 gives month 7.
        const int month = 1 + (i * 12 / std::max(count, 1));
        // About one transaction in three is a credit.
        const bool credit = rng.below(3) == 0;
        const unsigned cents = 100 + rng.below(500000);
        // Amounts use a decimal comma and a leading minus for debits, so a 12345-cent debit prints
        // -123,45. FITID ends with i, so no two transactions share one.
        const int n = std::snprintf(line, sizeof line,
                                    "<STMTTRN>\r\n<TRNTYPE>%s\r\n<DTPOSTED>2024%02d%02d120000[-3:BRT]\r\n"
                                    "<TRNAMT>%s%u,%02u\r\n<FITID>2024%02d%02d%06d\r\n<CHECKNUM>%06d\r\n"
                                    "<MEMO>%s %d\r\n</STMTTRN>\r\n",
                                    credit ? "CREDIT" : "DEBIT", month, day, credit ? "" : "-", cents / 100,
                                    cents % 100, month, day, i, i % 1000000, kMemos[rng.below(6)], i);
        // Appends exactly the n bytes written, not the whole buffer.
        out.append(line, n);
    }
    out += "</BANKTRANLIST>\r\n<LEDGERBAL>\r\n<BALAMT>1000,00\r\n<DTASOF>20241231\r\n</LEDGERBAL>\r\n"
           "</STMTRS>\r\n</STMTTRNRS>\r\n</BANKMSGSRSV1>\r\n</OFX>\r\n";
    return out;
}

// A semicolon CSV in UTF-8 with debit and credit columns.
QByteArray makeCsv(int count)
{
    QByteArray out;
    out.reserve(qsizetype(count) * 80 + 64);
    out += "Data;Hist\xc3\xb3rico;Documento;D\xc3\xa9"
           "bito;Cr\xc3\xa9"
           "dito;Saldo\r\n";
    // A fresh generator from the same seed, but this loop draws one value fewer per row than the
    // OFX loop, so the two files do not hold the same transactions row for row.
    Lcg rng;
    char line[256];
    for (int i = 0; i < count; ++i) {
        // Same date spread as the OFX, but without the random offset, so days stay in 1..28.
        const int day = 1 + (i * 365 / std::max(count, 1)) % 28;
        const int month = 1 + (i * 12 / std::max(count, 1));
        const bool credit = rng.below(3) == 0;
        const unsigned cents = 100 + rng.below(500000);
        char amount[32];
        // A dot groups thousands and a comma marks cents: 123456 cents prints 1.234,56. The
        // thousands part is always written, so 12345 cents prints 0.123,45.
        std::snprintf(amount, sizeof amount, "%u.%03u,%02u", cents / 100000, (cents / 100) % 1000, cents % 100);
        // Re-encodes the single-byte memo as UTF-8, so the whole sheet shares the header's
        // encoding.
        const QByteArray memo = QString::fromLatin1(kMemos[rng.below(6)]).toUtf8();
        // The amount lands in either the debit or the credit column, and the other is left empty.
        // The last column is a fixed balance.
        const int n = std::snprintf(line, sizeof line, "%02d/%02d/2024;%s %d;%d;%s;%s;1.000,00\r\n", day, month,
                                    memo.constData(), i, i, credit ? "" : amount, credit ? amount : "");
        out.append(line, n);
    }
    return out;
}

// The floor: the file read and its line feeds counted, one pass.
qsizetype scanLines(const QString &path)
{
    QFile file(path);
    // Returns -1 when the file cannot be opened, and the report prints that as the line-feed
    // count.
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    // Reads the whole file at once, as the importer does, so the floor pays the same read.
    const QByteArray bytes = file.readAll();
    qsizetype count = 0;
    const char *p = bytes.constData();
    const char *end = p + bytes.size();
    // memchr jumps straight to the next line feed, so a CRLF line counts once. An empty file
    // passes length 0 and gives 0.
    while (const void *hit = std::memchr(p, '\n', std::size_t(end - p))) {
        ++count;
        p = static_cast<const char *>(hit) + 1;
    }
    return count;
}

// Times the import of one file and a line scan of the same file, then prints both with their
// throughputs and their ratio.
void reportFormat(const char *label, const QString &path, qint64 size, int repeats)
{
    // Every run's result kept until the end: no run pays for freeing another's.
    std::vector<StatementResult> results;
    // Reserving first keeps push_back from moving earlier results during a timed run.
    results.reserve(std::size_t(repeats));
    const double ours = medianSeconds(repeats, [&] { results.push_back(readStatementPath(path)); });
    // The counts shown come from the last run, since every run reads the same file.
    const qsizetype transactions = results.back().transactions.size();
    const QString format = results.back().format;
    qsizetype feeds = 0;
    const double floor = medianSeconds(repeats, [&] { feeds = scanLines(path); });
    // Decimal megabytes: 22,000,000 bytes prints as 22.00 MB.
    const double mb = double(size) / 1e6;
    std::printf("%-8s %8.2f MB  %7lld transações (%s)\n", label, mb, static_cast<long long>(transactions),
                format.toUtf8().constData());
    std::printf("         leitura do arquivo:          %8.1f ms  %8.1f MB/s  %10.0f transações/s\n", ours * 1e3,
                mb / ours, double(transactions) / ours);
    std::printf("         varredura de linhas (piso):  %8.2f ms  %8.1f MB/s  (%lld quebras de linha)\n", floor * 1e3,
                mb / floor, static_cast<long long>(feeds));
    // How many times slower the import is than the bare scan; 1.0x would mean parsing costs
    // nothing beyond the read.
    std::printf("         leitura / varredura: %.1fx\n", ours / floor);
}

#ifdef ORVALA_BENCH_LIBOFX
int countTransaction(const struct OfxTransactionData, void *counter)
{
    // Ignores the transaction and adds one to the counter passed as user data.
    ++*static_cast<long long *>(counter);
    return 0;
}

void reportLibofx(int count)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("extrato.ofx"));
    {
        // The inner block closes the file before libofx opens it, so libofx reads everything that
        // was written.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(makeOfxSgml(count)) < 0) {
            std::printf("libofx: não foi possível gravar %s\n", qPrintable(path));
            return;
        }
    }
    // The path in the local 8-bit file-name encoding, for libofx's C interface.
    const QByteArray nativePath = QFile::encodeName(path);
    // Turns off libofx's message flags, so its console output stays out of the timed work.
    ofx_PARSER_msg = ofx_DEBUG_msg = ofx_STATUS_msg = ofx_INFO_msg = ofx_WARNING_msg = ofx_ERROR_msg = 0;
    long long theirs = 0;
    // Each of the three runs creates and frees its own context inside the timing, and resets the
    // count so it reflects one run.
    const double libofx = medianSeconds(3, [&] {
        theirs = 0;
        LibofxContextPtr context = libofx_get_new_context();
        ofx_set_transaction_cb(context, countTransaction, &theirs);
        libofx_proc_file(context, nativePath.constData(), OFX);
        libofx_free_context(context);
    });
    qsizetype ours = 0;
    // Our reader on the very same file, also the median of three runs.
    const double own = medianSeconds(3, [&] { ours = readStatementPath(path).transactions.size(); });
    std::printf("%6d transações: libofx %9.1f ms (%lld lidas)   nossa %7.2f ms (%lld lidas)   libofx / nossa: %.0fx\n",
                count, libofx * 1e3, theirs, own * 1e3, static_cast<long long>(ours), libofx / own);
}
#endif

} // namespace

int main(int argc, char **argv)
{
    // A non-numeric or non-positive argument becomes 1, since atoi gives 0 for text. With no
    // argument the count is 100000.
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
    QTemporaryDir dir;
    std::printf("Importação de extratos, mediana de 5 execuções (tempo de relógio, leitura do arquivo incluída), "
                "%d transações por arquivo; MB = 10^6 bytes\n",
                count);
    // Both files are generated in memory before any timing starts.
    const std::pair<const char *, QByteArray> files[] = {{"OFX SGML", makeOfxSgml(count)}, {"CSV", makeCsv(count)}};
    for (const auto &[label, bytes] : files) {
        // The label becomes the file name with spaces replaced, so "OFX SGML" becomes OFX_SGML.
        const QString path = dir.filePath(QString::fromLatin1(label).replace(u' ', u'_'));
        QFile file(path);
        // A short write counts as a failure, so a truncated file is never timed.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            std::printf("não foi possível gravar %s\n", qPrintable(path));
            return 1;
        }
        // Closed before timing, so the reader sees the whole content.
        file.close();
        reportFormat(label, path, bytes.size(), 5);
    }
#ifdef ORVALA_BENCH_LIBOFX
    // The flag is recognized only as the second argument, after a transaction count.
    if (argc > 2 && std::strcmp(argv[2], "--sem-libofx") == 0)
        return 0;
    std::printf("\nReferência: libofx no mesmo formato (arquivos em disco, mediana de 3, tempo de relógio)\n");
    // Fixed sizes, independent of the count argument.
    for (int n : {1000, 10000})
        reportLibofx(n);
#else
    std::printf("\n(sem libofx nesta compilação: comparação omitida)\n");
#endif
    return 0;
}

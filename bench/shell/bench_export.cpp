// Prints how fast a list's export is written: 10,000 rows of eight typed
// columns, as CSV and as XLSX, in rows per second. The CSV figure is set
// against writing the same bytes with a plain QFile loop (one write per line,
// no formatting, no atomic save), measured in the same run; the XLSX figure is
// printed beside the CSV one.

#include "ui/shell/widgets/listexport.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace orvala;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kRows = 10'000;
constexpr int kRounds = 7;

// Builds the same table on every call. Names cycle through five literals with the row index
// appended. Dates cycle over 700 days from the first day, and each timestamp takes hour i % 24 and
// minute i % 60. For example, row 725 gets "Açougue Central 725", the first day plus 25 days, and
// 05:05.
ExportTable table()
{
    static const char *const names[] = {"Açougue Central", "Atacadão do Povo", "Mercearia São João", "ana Souza",
                                        "Padaria Pão Quente; Filial 2"};
    ExportTable t;
    t.title = QStringLiteral("Clientes");
    t.headers = {QStringLiteral("Código"),   QStringLiteral("Nome"),      QStringLiteral("CPF/CNPJ"),
                 QStringLiteral("Limite"),   QStringLiteral("Saldo"),     QStringLiteral("Desconto"),
                 QStringLiteral("Cadastro"), QStringLiteral("Atualizado")};
    t.rows.reserve(kRows);
    const QDate first(2023, 1, 1);
    for (int i = 0; i < kRows; ++i) {
        t.rows.append({ExportCell::integer(1000 + i),
                       ExportCell::text(QString::fromUtf8(names[i % 5]) + u' ' + QString::number(i)),
                       ExportCell::text(QStringLiteral("11.222.333/0001-81")), ExportCell::money(1000.0 + i * 3.17),
                       ExportCell::money(-250.5 + i), ExportCell::percentage(i % 20 * 0.5),
                       ExportCell::date(first.addDays(i % 700)),
                       ExportCell::dateTime(QDateTime(first.addDays(i % 700), QTime(i % 24, i % 60)))});
    }
    return t;
}

// Takes its argument by copy so it can sort it. For an even count it picks the upper of the two
// middle values, and it needs a non-empty vector; with 7 runs it returns the fourth fastest.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Runs fn kRounds times and returns the median in milliseconds, so one slow run, such as the first
// file creation, does not set the figure.
template <typename Fn>
double timeMs(Fn &&fn)
{
    std::vector<double> runs;
    for (int i = 0; i < kRounds; ++i) {
        const auto start = Clock::now();
        fn();
        runs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return median(runs);
}

double rowsPerSecond(double ms)
{
    // For example, 50 ms gives 10,000 / 0.05 = 200,000 rows/s.
    return kRows / (ms / 1000.0);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const ExportTable rows = table();
    const QString csvPath = dir.filePath(QStringLiteral("export.csv"));
    const QString xlsxPath = dir.filePath(QStringLiteral("export.xlsx"));
    const QString plainPath = dir.filePath(QStringLiteral("plain.csv"));

    // Baseline: the CSV's own bytes, line by line, straight into a QFile.
    const QByteArray bytes = ListExport::csv(rows);
    // Splitting on '\n' and writing '\n' only between pieces reproduces the CSV's bytes exactly. A
    // trailing newline becomes an empty last piece that still gets its separator written before
    // it.
    const QList<QByteArray> lines = bytes.split('\n');
    const double plainMs = timeMs([&] {
        QFile file(plainPath);
        // Aborting here keeps the baseline from timing a write that never happened.
        if (!file.open(QIODevice::WriteOnly))
            std::abort();
        for (qsizetype i = 0; i < lines.size(); ++i) {
            file.write(lines.at(i));
            if (i + 1 < lines.size())
                file.write("\n", 1);
        }
    });
    // Accumulates over all kRounds runs; the print divides it by kRounds to get the bytes of one
    // run.
    qsizetype formatted = 0;
    const double formatMs = timeMs([&] { formatted += ListExport::csv(rows).size(); });
    const double csvMs = timeMs([&] {
        // An empty result means success; anything else ends the program, so no failed write is
        // timed as a fast one.
        if (!ListExport::writeCsv(rows, csvPath).isEmpty())
            std::abort();
    });
    const double xlsxMs = timeMs([&] {
        if (!ListExport::writeXlsx(rows, xlsxPath).isEmpty())
            std::abort();
    });

    std::printf("export of %d rows x %lld columns (median of %d runs)\n", kRows, qlonglong(rows.headers.size()),
                kRounds);
    std::printf("  plain QFile loop, same CSV bytes: %8.2f ms  %10.0f rows/s\n", plainMs, rowsPerSecond(plainMs));
    std::printf("  CSV text only, no file:           %8.2f ms  %10.0f rows/s  (%lld bytes)\n", formatMs,
                rowsPerSecond(formatMs), qlonglong(formatted / kRounds));
    std::printf("  CSV  (typed cells, QSaveFile):    %8.2f ms  %10.0f rows/s  %.2fx the plain loop's time\n", csvMs,
                rowsPerSecond(csvMs), csvMs / plainMs);
    std::printf("  XLSX (libxlsxwriter, renamed):    %8.2f ms  %10.0f rows/s  %.2fx the CSV's time\n", xlsxMs,
                rowsPerSecond(xlsxMs), xlsxMs / csvMs);
    // The sizes are read after every timing run, so they are those of the last files written.
    std::printf("  sizes: CSV %lld bytes, XLSX %lld bytes\n", qlonglong(QFile(csvPath).size()),
                qlonglong(QFile(xlsxPath).size()));
    return 0;
}

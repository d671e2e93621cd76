/*
 * Tests the list exporter's CSV and XLSX writers against one sample table whose rows mix several
 * kinds of cells: integers, money, fixed-decimal numbers, percentages, dates and date-times. Its
 * texts hold separators, quotes, newlines and a leading equals sign, and the table also has absent
 * values and a short row. The CSV test compares the written bytes exactly. The XLSX test unzips
 * the workbook with minizip and reads the sheet, shared strings and styles back through small
 * QXmlStreamReader scanners, so each cell can be checked for its type, raw value and number
 * format. Two more tests check that failed saves return a reason and leave folders as they were,
 * and that the background writer produces the same bytes as the in-memory CSV builder.
 */
#include "ui/shell/widgets/listexport.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <minizip/unzip.h>
#include <unistd.h>

using namespace orvala;

namespace {

// Row one fills every column. Row two holds an empty cell, a null QDate and a NaN number, which
// both writers must leave blank. Row three has two cells for eight headers, so the writers must
// pad or skip the missing columns.
ExportTable sampleTable()
{
    ExportTable t;
    // The colon and brackets are there to be stripped from the XLSX sheet name, which the XLSX
    // test expects as "Clientes ativos".
    t.title = QStringLiteral("Clientes: [ativos]");
    t.headers = {QStringLiteral("Código"),     QStringLiteral("Nome"),      QStringLiteral("Valor"),
                 QStringLiteral("Qtd."),       QStringLiteral("Margem"),    QStringLiteral("Emissão"),
                 QStringLiteral("Atualizado"), QStringLiteral("Observação")};
    // Money -0.001 rounds to zero at two places, so the CSV shows "0,00" with no minus sign.
    // 1234567.891 becomes "1234567,89" in the CSV but stays unrounded as the XLSX cell value.
    t.rows = {
        {ExportCell::integer(10), ExportCell::text(QStringLiteral("Açougue; \"Central\"")),
         ExportCell::money(1234567.891), ExportCell::number(2.5, 3), ExportCell::percentage(12.5),
         ExportCell::date(QDate(2024, 3, 5)), ExportCell::dateTime(QDateTime(QDate(2024, 3, 5), QTime(14, 30))),
         ExportCell::text(QStringLiteral("=HYPERLINK(\"x\")"))},
        {ExportCell::integer(9), ExportCell::text(QStringLiteral("ana")), ExportCell::money(-0.001), ExportCell(),
         ExportCell::percentage(-7.25), ExportCell::date(QDate()), ExportCell::number(qQNaN()),
         ExportCell::text(QStringLiteral("linha 1\nlinha 2"))},
        {ExportCell::integer(11), ExportCell::text(QStringLiteral("Bar"))}, // a short row
    };
    return t;
}

// The entries of a zip file, by name.
QHash<QString, QByteArray> unzipAll(const QString &path)
{
    QHash<QString, QByteArray> entries;
    // Returns an empty hash if the archive cannot be opened, so a missing or broken file shows up
    // as a failed contains() check rather than a crash.
    unzFile zip = unzOpen64(QFile::encodeName(path).constData());
    if (!zip)
        return entries;
    // The loop ends when stepping past the last entry stops returning UNZ_OK. If an entry's header
    // or data cannot be opened, the walk stops early and keeps what was read so far.
    for (int more = unzGoToFirstFile(zip); more == UNZ_OK; more = unzGoToNextFile(zip)) {
        // The fixed buffer bounds the entry name; the XLSX part names looked up here are far
        // shorter.
        char name[512];
        unz_file_info64 info;
        if (unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK
            || unzOpenCurrentFile(zip) != UNZ_OK)
            break;
        // The buffer is sized from the header's uncompressed size and left uninitialized, since a
        // successful read overwrites all of it.
        QByteArray data(qsizetype(info.uncompressed_size), Qt::Uninitialized);
        const int read = unzReadCurrentFile(zip, data.data(), unsigned(data.size()));
        // Each opened entry is closed before moving on, even when its read came up short.
        unzCloseCurrentFile(zip);
        // The entry is kept only if exactly the announced number of bytes was read, so a short or
        // failed read drops it instead of storing partial data.
        if (read == data.size())
            entries.insert(QString::fromUtf8(name), data);
    }
    unzClose(zip);
    return entries;
}

// One <c> element of a worksheet as parsed by sheetCells. The test's lambdas interpret the raw
// value text, and style is an index into the list that cellStyles returns.
struct SheetCell
{
    QString type;  // t attribute: "s" shared string, "" number
    QString value; // <v>
    int style = 0; // s attribute
    // Set when the cell contains an <f> element; the XLSX test requires it to stay false, so no
    // exported text turns into a formula.
    bool formula = false;
};

// The cells of a sheet's XML by reference ("A1"), and the shared strings.
QHash<QString, SheetCell> sheetCells(const QByteArray &xml)
{
    QHash<QString, SheetCell> cells;
    QXmlStreamReader r(xml);
    // Holds the reference of the most recent <c>, so the <v> and <f> elements nested in it are
    // credited to that cell.
    QString ref;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == u"c") {
            ref = r.attributes().value(QLatin1StringView("r")).toString();
            // A missing s attribute converts to 0, the default style. A missing t attribute leaves
            // type empty, which the number lambda reads as a numeric cell.
            cells[ref] = {r.attributes().value(QLatin1StringView("t")).toString(),
                          {},
                          r.attributes().value(QLatin1StringView("s")).toInt(),
                          false};
        } else if (r.isStartElement() && r.name() == u"v") {
            cells[ref].value = r.readElementText();
        } else if (r.isStartElement() && r.name() == u"f") {
            cells[ref].formula = true;
        }
    }
    return cells;
}

// Collects every <t> element in document order, so a cell's shared-string index maps straight to a
// list position. This holds as long as each shared string is written as a single <t>.
QStringList sharedStrings(const QByteArray &xml)
{
    QStringList strings;
    QXmlStreamReader r(xml);
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == u"t")
            strings.append(r.readElementText());
    }
    return strings;
}

// For each cell style (cellXfs index): its number format code and whether its font is bold.
struct CellStyle
{
    QString numberFormat;
    bool bold = false;
};

// Scans styles.xml once, remembering which container was entered last, so <font>, <b> and <xf> are
// read only in their own section. Each <font> adds a non-bold entry and a <b> inside it marks that
// last font bold. Each cellXfs <xf> then resolves its numFmtId through the custom formats and its
// fontId through those bold flags.
QList<CellStyle> cellStyles(const QByteArray &xml)
{
    // Only custom formats are collected; an xf pointing at a built-in numFmtId gets an empty
    // format code, and an unknown fontId reads as not bold.
    QHash<int, QString> formats;
    QList<bool> fontBold;
    QList<CellStyle> styles;
    QXmlStreamReader r(xml);
    QString section;
    while (!r.atEnd()) {
        r.readNext();
        if (!r.isStartElement())
            continue;
        const auto name = r.name();
        // cellStyleXfs is tracked only so that its own <xf> entries are not mistaken for cell
        // styles.
        if (name == u"numFmts" || name == u"fonts" || name == u"cellXfs" || name == u"cellStyleXfs")
            section = name.toString();
        else if (name == u"numFmt")
            formats.insert(r.attributes().value(QLatin1StringView("numFmtId")).toInt(),
                           r.attributes().value(QLatin1StringView("formatCode")).toString());
        else if (name == u"font" && section == u"fonts")
            fontBold.append(false);
        else if (name == u"b" && section == u"fonts")
            fontBold.last() = true;
        else if (name == u"xf" && section == u"cellXfs")
            styles.append({formats.value(r.attributes().value(QLatin1StringView("numFmtId")).toInt()),
                           fontBold.value(r.attributes().value(QLatin1StringView("fontId")).toInt())});
    }
    return styles;
}

// Lists every entry, hidden ones included, so a leftover temporary file shows up in the
// comparisons whatever its name.
QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

// Expects semicolon separators, decimal commas, dd/MM/yyyy dates and CRLF row ends. Fields with a
// semicolon, quote or newline are quoted with inner quotes doubled, and text starting with = gains
// a leading apostrophe.
TEST(ListExport, CsvIsWhatBrazilianSpreadsheetsRead)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("clientes.csv"));
    ASSERT_EQ(ListExport::writeCsv(sampleTable(), path), QString());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // After a three-byte prefix, the rows show the formatting rules. Money is rounded to two
    // places, number(2.5, 3) keeps three decimals, and the percentage keeps two and gains a %
    // sign. Empty, invalid-date and NaN cells become empty fields, and the two-cell row is padded
    // to eight fields with seven semicolons.
    const QByteArray expected = "\xEF\xBB\xBF"
                                "Código;Nome;Valor;Qtd.;Margem;Emissão;Atualizado;Observação\r\n"
                                "10;\"Açougue; \"\"Central\"\"\";1234567,89;2,500;12,50%;05/03/2024;05/03/2024 14:30;"
                                "\"'=HYPERLINK(\"\"x\"\")\"\r\n"
                                "9;ana;0,00;;-7,25%;;;\"linha 1\nlinha 2\"\r\n"
                                "11;Bar;;;;;;\r\n";
    EXPECT_EQ(file.readAll(), expected);
    // Only the target file may remain, so any temporary used while writing must have been renamed
    // or removed.
    EXPECT_EQ(entriesOf(dir.path()), QStringList{QStringLiteral("clientes.csv")});
}

TEST(ListExport, XlsxKeepsNumbersAndDatesTyped)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("clientes.xlsx"));
    QFile old(path); // an older export of the same name is replaced
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    ASSERT_EQ(ListExport::writeXlsx(sampleTable(), path), QString());
    EXPECT_EQ(entriesOf(dir.path()), QStringList{QStringLiteral("clientes.xlsx")}); // no temporary left

    const QHash<QString, QByteArray> zip = unzipAll(path);
    ASSERT_TRUE(zip.contains(QStringLiteral("xl/worksheets/sheet1.xml"))) << zip.keys().join(u' ').toStdString();
    const QHash<QString, SheetCell> cells = sheetCells(zip.value(QStringLiteral("xl/worksheets/sheet1.xml")));
    const QStringList strings = sharedStrings(zip.value(QStringLiteral("xl/sharedStrings.xml")));
    const QList<CellStyle> styles = cellStyles(zip.value(QStringLiteral("xl/styles.xml")));
    // Resolves a shared-string cell to its text. Any other cell yields a marker with its raw
    // value, so a wrongly typed cell fails with a readable message.
    const auto text = [&](const char *ref) {
        const SheetCell c = cells.value(QString::fromLatin1(ref));
        return c.type == u"s" ? strings.value(c.value.toInt()) : QStringLiteral("<not a text: %1>").arg(c.value);
    };
    // Numbers are cells without a t attribute. Anything else returns NaN, which never compares
    // equal, so the assertion fails.
    const auto number = [&](const char *ref) {
        const SheetCell c = cells.value(QString::fromLatin1(ref));
        return c.type.isEmpty() && !c.value.isEmpty() ? c.value.toDouble() : qQNaN();
    };
    // An out-of-range style index gives a default CellStyle, with no format and no bold.
    const auto format = [&](const char *ref) { return styles.value(cells.value(QString::fromLatin1(ref)).style); };

    // The header row, bold.
    EXPECT_EQ(text("A1"), QStringLiteral("Código"));
    EXPECT_EQ(text("H1"), QStringLiteral("Observação"));
    EXPECT_TRUE(format("A1").bold);
    EXPECT_FALSE(format("B2").bold);
    // Numbers as numbers, with their formats.
    EXPECT_EQ(number("A2"), 10);
    EXPECT_EQ(format("A2").numberFormat, QStringLiteral("0"));
    // Unlike the CSV, the stored money value keeps all its decimals; only the format shows two
    // places.
    EXPECT_DOUBLE_EQ(number("C2"), 1234567.891);
    EXPECT_EQ(format("C2").numberFormat, QStringLiteral("\"R$\" #,##0.00;-\"R$\" #,##0.00"));
    EXPECT_EQ(number("D2"), 2.5);
    EXPECT_EQ(format("D2").numberFormat, QStringLiteral("#,##0.000"));
    // Percentages are stored as fractions under a 0.00% format: 12.5 becomes 0.125 and -7.25
    // becomes -0.0725.
    EXPECT_DOUBLE_EQ(number("E2"), 0.125);
    EXPECT_EQ(format("E2").numberFormat, QStringLiteral("0.00%"));
    EXPECT_DOUBLE_EQ(number("E3"), -0.0725);
    // Dates as spreadsheet dates: days since 30/12/1899, the time as a fraction.
    const double day = double(QDate(1899, 12, 30).daysTo(QDate(2024, 3, 5)));
    EXPECT_EQ(number("F2"), day);
    EXPECT_EQ(format("F2").numberFormat, QStringLiteral("dd/mm/yyyy"));
    // 14:30 is 14.5 hours, so the serial is the day count plus 14.5/24.
    EXPECT_DOUBLE_EQ(number("G2"), day + 14.5 / 24);
    EXPECT_EQ(format("G2").numberFormat, QStringLiteral("dd/mm/yyyy hh:mm"));
    // Texts as texts, a formula-like one too.
    EXPECT_EQ(text("B2"), QStringLiteral("Açougue; \"Central\""));
    // The formula-like text is stored verbatim as a shared string, without the apostrophe the CSV
    // adds.
    EXPECT_EQ(text("H2"), QStringLiteral("=HYPERLINK(\"x\")"));
    // No cell anywhere in the sheet may carry an <f> element.
    for (const SheetCell &c : cells)
        EXPECT_FALSE(c.formula);
    EXPECT_EQ(text("H3"), QStringLiteral("linha 1\nlinha 2"));
    // Absent values are empty cells; the short row has its two cells only.
    for (const char *absent : {"D3", "F3", "G3", "C4", "H4"})
        EXPECT_FALSE(cells.contains(QString::fromLatin1(absent))) << absent;
    EXPECT_EQ(text("B4"), QStringLiteral("Bar"));
    // The sheet is named after the list, without the characters sheets refuse.
    EXPECT_TRUE(zip.value(QStringLiteral("xl/workbook.xml")).contains("name=\"Clientes ativos\""))
        << zip.value(QStringLiteral("xl/workbook.xml")).toStdString();
}

TEST(ListExport, AFailedSaveSaysWhyAndLeavesNoFile)
{
    QTemporaryDir dir;
    // Where permissions do not bind (running as root), a system folder no one may write to.
    QString locked = dir.filePath(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkpath(locked));
    // The owner may list and enter this folder but not create files in it, so a write inside fails
    // with permission denied for a non-root user.
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner);
    if (geteuid() == 0)
        locked = QStringLiteral("/sys");
    const QString existingFolder = dir.filePath(QStringLiteral("pasta"));
    ASSERT_TRUE(QDir().mkpath(existingFolder));
    const QString previous = dir.filePath(QStringLiteral("anterior"));
    ASSERT_TRUE(QDir().mkpath(previous));

    struct Case
    {
        QString path;
        QString reason;
    };
    // Three failures, each tried with both formats: a parent folder that does not exist, a folder
    // without write permission, and a target path that is itself a folder.
    const Case cases[] = {
        {dir.filePath(QStringLiteral("nao-existe/clientes")), QStringLiteral("a pasta não existe")},
        {locked + QStringLiteral("/clientes"), QStringLiteral("permissão negada")},
        {existingFolder, QStringLiteral("já existe uma pasta com esse nome")},
    };
    for (const Case &c : cases) {
        for (const auto &[format, suffix] :
             {std::pair{ListExport::Format::Csv, ".csv"}, std::pair{ListExport::Format::Xlsx, ".xlsx"}}) {
            // The existing-folder case uses the folder path as is, since adding a suffix would
            // name a different, writable file.
            const QString path = c.path == existingFolder ? c.path : c.path + QLatin1StringView(suffix);
            // Snapshot of the parent folder, compared after the failed write to prove no partial
            // or temporary file was left behind.
            const QStringList before = entriesOf(QFileInfo(path).absolutePath());
            // The message is the fixed prefix, then the path as given, then the reason for that
            // case.
            EXPECT_EQ(ListExport::write(sampleTable(), format, path),
                      QStringLiteral("Não foi possível gravar em %1: %2").arg(path, c.reason));
            EXPECT_EQ(entriesOf(QFileInfo(path).absolutePath()), before) << path.toStdString();
            // Writing onto the folder must not place anything inside it either.
            EXPECT_TRUE(entriesOf(existingFolder).isEmpty());
        }
    }
    // Restores write permission so QTemporaryDir can remove the folder on cleanup.
    QFile::setPermissions(dir.filePath(QStringLiteral("locked")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The future's result carries the same error text a direct write gives, empty on success.
// Comparing the file with csv() shows the worker writes exactly the bytes the in-memory builder
// produces.
TEST(ListExport, RunsOnAWorkerThread)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("clientes.csv"));
    QFuture<QString> done = ListExport::writeInBackground(sampleTable(), ListExport::Format::Csv, path);
    done.waitForFinished();
    EXPECT_EQ(done.result(), QString());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), ListExport::csv(sampleTable()));
}

/*
 * Turns an ExportTable into CSV bytes or an XLSX workbook and writes it to disk as a whole file.
 * The target is only replaced once the new content is complete: QSaveFile for CSV, and a temporary
 * file beside the target renamed over it for XLSX. write() returns an empty string on success, or
 * a Portuguese message from failure() with a reason guessed by reasonFor(). The CSV uses a UTF-8
 * byte-order mark, semicolons, CRLF, a decimal comma and dd/MM/yyyy. The XLSX keeps numbers,
 * money, percentages and dates typed, with number formats cached by XlsxFormats, a bold frozen
 * header row, and widths sampled from the first rows. writeInBackground() runs the same write() on
 * the Qt thread pool.
 */
#include "ui/shell/widgets/listexport.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QtConcurrent/QtConcurrentRun>

#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <system_error>

namespace orvala {

namespace {

// What a spreadsheet cell can hold.
constexpr qsizetype kMaxCellText = 32767;
// Column widths are taken from the first rows only, in characters.
constexpr int kWidthSampleRows = 200;
// No column is wider than 60 characters, however long its values.
constexpr double kMaxColumnWidth = 60;

// Why a file could not be written at `path`, from what the folder looks like
// and the system's error text.
QString reasonFor(const QString &path, const QString &systemError)
{
    // The checks run from the most specific to the most general: folder missing, not a folder,
    // target is a folder, then permission and disk space. Only the system's error text is
    // available, so it is matched against the messages of the errno values.
    const QFileInfo target(path);
    const QFileInfo folder(target.absolutePath());
    if (!folder.exists())
        return QStringLiteral("a pasta não existe");
    if (!folder.isDir())
        return QStringLiteral("o caminho não é uma pasta");
    if (target.isDir())
        return QStringLiteral("já existe uma pasta com esse nome");
    if (!folder.isWritable() || systemError == qt_error_string(EACCES) || systemError == qt_error_string(EPERM)
        || systemError == qt_error_string(EROFS))
        return QStringLiteral("permissão negada");
    if (systemError == qt_error_string(ENOSPC))
        return QStringLiteral("não há espaço no disco");
    return QStringLiteral("erro ao gravar o arquivo");
}

// "1234,56": the decimal comma, no thousands separators, never "-0,00".
void appendDecimal(QByteArray &out, double value, int decimals)
{
    char buffer[400]; // the longest fixed form of a double, with its decimals
    // For example, 1234.5 with 2 decimals gives "1234.50", and then "1234,50". If the conversion
    // fails, nothing is appended and the field stays empty.
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (ec != std::errc())
        return;
    const char *begin = buffer;
    // For example, −0.004 with 2 decimals prints "-0.00"; every character after the sign is 0 or
    // the point, so the sign is dropped.
    if (*begin == '-'
        && std::all_of(begin + 1, static_cast<const char *>(end), [](char c) { return c == '0' || c == '.'; }))
        ++begin; // a negative amount that rounds to zero
    for (const char *p = begin; p != end; ++p)
        out += *p == '.' ? ',' : *p;
}

void appendTwoDigits(QByteArray &out, int n)
{
    // Writes the last two decimal digits with a leading zero, so 7 gives "07". Larger values keep
    // only their last two digits.
    out += char('0' + n / 10 % 10);
    out += char('0' + n % 10);
}

// dd/MM/yyyy (with " HH:mm" for a time).
void appendDate(QByteArray &out, const QDateTime &when, bool withTime)
{
    const QDate d = when.date();
    appendTwoDigits(out, d.day());
    out += '/';
    appendTwoDigits(out, d.month());
    out += '/';
    const int year = d.year();
    // Years 0 to 9999 are written as four digits from two pairs, so 987 gives "0987"; any other
    // year is written as its plain number.
    if (year < 0 || year > 9999) {
        out += QByteArray::number(year);
    } else {
        appendTwoDigits(out, year / 100);
        appendTwoDigits(out, year % 100);
    }
    if (withTime) {
        out += ' ';
        appendTwoDigits(out, when.time().hour());
        out += ':';
        appendTwoDigits(out, when.time().minute());
    }
}

bool looksLikeFormula(const QString &text)
{
    if (text.isEmpty())
        return false;
    const char16_t c = text.front().unicode();
    // Spreadsheet programs can read text starting with these characters as a formula. Negative
    // amounts are numeric cells, not text, so this check never reaches them.
    return c == u'=' || c == u'+' || c == u'-' || c == u'@' || c == u'\t' || c == u'\r';
}

// A text field, quoted when it holds a separator, a quote or a line break.
void appendCsvText(QByteArray &out, const QString &field)
{
    const bool quote = field.contains(u';') || field.contains(u'"') || field.contains(u'\n') || field.contains(u'\r');
    if (!quote) {
        out += field.toUtf8();
        return;
    }
    out += '"';
    // Quotes inside a quoted field are doubled, so 12" becomes "12""".
    out += field.toUtf8().replace('"', "\"\"");
    out += '"';
}

// The CSV form of a cell, appended to `out` (UTF-8).
void appendCsvCell(QByteArray &out, const ExportCell &cell)
{
    switch (cell.kind()) {
    case ExportCell::Kind::Empty:
        return;
    case ExportCell::Kind::Text:
        // A leading apostrophe keeps such text literal when the CSV is opened in a spreadsheet.
        appendCsvText(out, looksLikeFormula(cell.textValue()) ? u'\'' + cell.textValue() : cell.textValue());
        return;
    case ExportCell::Kind::Integer:
        out += QByteArray::number(cell.integerValue());
        return;
    case ExportCell::Kind::Number:
    case ExportCell::Kind::Money:
        appendDecimal(out, cell.numberValue(), cell.decimals());
        return;
    case ExportCell::Kind::Percentage:
        appendDecimal(out, cell.numberValue(), cell.decimals());
        out += '%';
        return;
    case ExportCell::Kind::Date:
    case ExportCell::Kind::DateTime:
        appendDate(out, cell.dateTimeValue(), cell.kind() == ExportCell::Kind::DateTime);
        return;
    }
}

// The cell as the CSV shows it, unquoted.
QByteArray csvText(const ExportCell &cell)
{
    QByteArray text;
    // Text comes back raw, with no apostrophe and no quoting; this form is only used to measure
    // widths and to write early dates as text.
    if (cell.kind() == ExportCell::Kind::Text)
        return cell.textValue().toUtf8();
    appendCsvCell(text, cell);
    return text;
}

// A sheet name spreadsheets accept: no []:*?/\, at most 31 characters.
QByteArray sheetName(const QString &title)
{
    QString name;
    for (const QChar c : title) {
        // Drops the characters spreadsheets forbid in sheet names and anything that is not
        // printable, so "A/B" becomes "AB".
        if (!QStringView(u"[]:*?/\\").contains(c) && c.isPrint())
            name += c;
    }
    name = name.trimmed().left(LXW_SHEETNAME_MAX);
    // A name may not start or end with an apostrophe, so every apostrophe becomes a space and the
    // name is trimmed again.
    if (name.startsWith(u'\'') || name.endsWith(u'\''))
        name.replace(u'\'', u' ');
    name = name.trimmed();
    // A title with nothing usable left gets the default name.
    return (name.isEmpty() ? QStringLiteral("Planilha1") : name).toUtf8();
}

// Number formats of a workbook, made on first use.
class XlsxFormats
{
public:
    explicit XlsxFormats(lxw_workbook *book) : m_book(book) {}

    lxw_format *header()
    {
        if (!m_header) {
            m_header = workbook_add_format(m_book);
            format_set_bold(m_header);
        }
        return m_header;
    }

    lxw_format *of(const ExportCell &cell)
    {
        // The cache is indexed by the kind's number and by the decimals, so only kinds below 8 and
        // decimals 0 to 6 fit.
        lxw_format *&cached = m_byKind[int(cell.kind())][cell.decimals()];
        if (!cached)
            cached = make(cell);
        return cached;
    }

private:
    lxw_format *make(const ExportCell &cell)
    {
        switch (cell.kind()) {
        case ExportCell::Kind::Integer:
            return named("0");
        case ExportCell::Kind::Number:
            // For example, 3 decimals give "#,##0.000" and 0 give "#,##0".
            return named(cell.decimals() == 0 ? QByteArray("#,##0") : "#,##0." + QByteArray(cell.decimals(), '0'));
        case ExportCell::Kind::Money:
            return named("\"R$\" #,##0.00;-\"R$\" #,##0.00");
        case ExportCell::Kind::Percentage:
            // For example, 1 decimal gives "0.0%".
            return named(cell.decimals() == 0 ? QByteArray("0%") : "0." + QByteArray(cell.decimals(), '0') + '%');
        case ExportCell::Kind::Date:
            return named("dd/mm/yyyy");
        case ExportCell::Kind::DateTime:
            return named("dd/mm/yyyy hh:mm");
        case ExportCell::Kind::Empty:
        case ExportCell::Kind::Text:
            break;
        }
        // Text and empty cells get no format and are written with the workbook's default.
        return nullptr;
    }

    lxw_format *named(const QByteArray &numberFormat)
    {
        // Kinds that produce the same format string share one workbook format. The formats belong
        // to the workbook and are freed when it is closed.
        lxw_format *&format = m_formats[numberFormat];
        if (!format) {
            format = workbook_add_format(m_book);
            format_set_num_format(format, numberFormat.constData());
        }
        return format;
    }

    lxw_workbook *m_book;
    lxw_format *m_header = nullptr;
    QHash<QByteArray, lxw_format *> m_formats;
    // By kind and number of decimals (ExportCell keeps them within 0..6).
    lxw_format *m_byKind[8][7] = {};
};

lxw_error writeXlsxCell(lxw_worksheet *sheet, lxw_row_t row, lxw_col_t column, const ExportCell &cell,
                        XlsxFormats &formats)
{
    lxw_format *format = formats.of(cell);
    switch (cell.kind()) {
    case ExportCell::Kind::Empty:
        return LXW_NO_ERROR;
    case ExportCell::Kind::Text: {
        // Empty text writes no cell at all, the same as an empty cell.
        if (cell.textValue().isEmpty())
            return LXW_NO_ERROR;
        // Text longer than a cell can hold is cut to 32767 characters before it is written.
        const QByteArray text = cell.textValue().left(kMaxCellText).toUtf8();
        return worksheet_write_string(sheet, row, column, text.constData(), nullptr);
    }
    case ExportCell::Kind::Percentage:
        // Shares are stored as 0–100, and the percent format multiplies by 100, so 12.5 is written
        // as 0.125 to show 12.5%.
        return worksheet_write_number(sheet, row, column, cell.numberValue() / 100.0, format);
    case ExportCell::Kind::Integer:
    case ExportCell::Kind::Number:
    case ExportCell::Kind::Money:
        return worksheet_write_number(sheet, row, column, cell.numberValue(), format);
    case ExportCell::Kind::Date:
    case ExportCell::Kind::DateTime: {
        const QDateTime &when = cell.dateTimeValue();
        // The cell is written as the same dd/MM/yyyy text the CSV would show.
        if (when.date().year() < 1900) // before the spreadsheet calendar: shown as text
            return worksheet_write_string(sheet, row, column, csvText(cell).constData(), nullptr);
        lxw_datetime value{when.date().year(), when.date().month(),  when.date().day(),
                           when.time().hour(), when.time().minute(), double(when.time().second())};
        return worksheet_write_datetime(sheet, row, column, &value, format);
    }
    }
    return LXW_NO_ERROR;
}

// Column widths in characters, from the header and the first rows as the
// CSV would show them.
QList<double> columnWidths(const ExportTable &table, qsizetype columns)
{
    // Every column is at least 8 characters, and the header widens it to its length plus 2.
    QList<double> widths(columns, 8);
    for (qsizetype c = 0; c < columns && c < table.headers.size(); ++c)
        widths[c] = std::max(widths[c], double(table.headers.at(c).size()) + 2);
    for (qsizetype r = 0; r < table.rows.size() && r < kWidthSampleRows; ++r) {
        const QList<ExportCell> &row = table.rows.at(r);
        for (qsizetype c = 0; c < columns && c < row.size(); ++c) {
            // For example, a money value "1234,56" has 7 characters; adding 4 for the currency
            // sign and thousands separator, plus 2 of margin, gives a width of 13.
            const qsizetype extra = row.at(c).kind() == ExportCell::Kind::Money ? 4 : 0; // "R$ " and a separator
            widths[c] = std::max(widths[c], double(QString::fromUtf8(csvText(row.at(c))).size() + extra) + 2);
        }
    }
    for (double &w : widths)
        w = std::min(w, kMaxColumnWidth);
    return widths;
}

std::filesystem::path fsPath(const QString &path)
{
    // Built from UTF-16 so that names outside the local 8-bit encoding reach the rename intact.
    return std::filesystem::path(path.toStdU16String());
}

} // namespace

QString ListExport::failure(const QString &path, const QString &reason)
{
    return QStringLiteral("Não foi possível gravar em %1: %2").arg(path, reason);
}

QByteArray ListExport::csv(const ExportTable &table)
{
    // The widest of the header and all rows sets the column count; shorter rows are padded with
    // empty fields.
    qsizetype columns = table.headers.size();
    for (const QList<ExportCell> &row : table.rows)
        columns = std::max(columns, row.size());

    QByteArray out;
    // The reservation is only an estimate of 12 bytes per cell; the array still grows past it.
    out.reserve((table.rows.size() + 1) * columns * 12);
    // The UTF-8 byte-order mark lets spreadsheet programs detect the encoding when they open the
    // file.
    out += "\xEF\xBB\xBF";
    for (qsizetype c = 0; c < columns; ++c) {
        if (c > 0)
            out += ';';
        appendCsvText(out, c < table.headers.size() ? table.headers.at(c) : QString());
    }
    out += "\r\n";
    for (const QList<ExportCell> &row : table.rows) {
        for (qsizetype c = 0; c < columns; ++c) {
            if (c > 0)
                out += ';';
            if (c < row.size())
                appendCsvCell(out, row.at(c));
        }
        out += "\r\n";
    }
    return out;
}

QString ListExport::write(const ExportTable &table, Format format, const QString &path)
{
    return format == Format::Csv ? writeCsv(table, path) : writeXlsx(table, path);
}

QString ListExport::writeCsv(const ExportTable &table, const QString &path)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit(), so a failed
    // write leaves any existing file untouched.
    const QByteArray bytes = csv(table);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return failure(path, reasonFor(path, file.errorString()));
    if (file.write(bytes) != bytes.size()) {
        // The reason is taken before cancelWriting(), so it reflects the failed write.
        const QString why = reasonFor(path, file.errorString());
        file.cancelWriting();
        return failure(path, why);
    }
    if (!file.commit())
        return failure(path, reasonFor(path, file.errorString()));
    return {};
}

QString ListExport::writeXlsx(const ExportTable &table, const QString &path)
{
    const QFileInfo target(path);
    // Beside the target, so that the rename stays on one file system.
    QTemporaryFile temporary(target.absolutePath() + QStringLiteral("/.") + target.fileName()
                             + QStringLiteral(".XXXXXX"));
    if (!temporary.open())
        return failure(path, reasonFor(path, temporary.errorString()));
    // Only the name is needed; libxlsxwriter opens the file again by its path.
    temporary.close();
    // A new file's usual permissions (a temporary file is its owner's only),
    // or those of the file it replaces.
    temporary.setPermissions(target.exists() ? QFile::permissions(path)
                                             : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser
                                                   | QFile::ReadGroup | QFile::ReadOther);

    qsizetype columns = table.headers.size();
    for (const QList<ExportCell> &row : table.rows)
        columns = std::max(columns, row.size());
    // The header takes one row, so the table's rows plus one must fit. Returning here removes the
    // temporary file when it goes out of scope.
    if (table.rows.size() + 1 > LXW_ROW_MAX)
        return failure(path, QStringLiteral("mais de %1 linhas não cabem em uma planilha").arg(LXW_ROW_MAX - 1));

#ifdef Q_OS_WIN
    // The ANSI code page cannot name every folder ("C:/Users/João"): UTF-8.
    const QByteArray temporaryName = temporary.fileName().toUtf8();
#else
    const QByteArray temporaryName = QFile::encodeName(temporary.fileName());
#endif
    lxw_workbook *book = workbook_new(temporaryName.constData());
    if (!book)
        return failure(path, QStringLiteral("erro ao criar a planilha"));
    XlsxFormats formats(book);
    lxw_worksheet *sheet = workbook_add_worksheet(book, sheetName(table.title).constData());
    lxw_error error = sheet ? LXW_NO_ERROR : LXW_ERROR_MEMORY_MALLOC_FAILED;
    if (sheet) {
        const QList<double> widths = columnWidths(table, columns);
        // Writing stops at the first error; widths and headers cover padded columns as well.
        for (qsizetype c = 0; c < columns && error == LXW_NO_ERROR; ++c) {
            error = worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), widths.at(c), nullptr);
            const QString header = c < table.headers.size() ? table.headers.at(c) : QString();
            if (error == LXW_NO_ERROR && !header.isEmpty())
                error = worksheet_write_string(sheet, 0, lxw_col_t(c), header.left(kMaxCellText).toUtf8().constData(),
                                               formats.header());
        }
        // Freezing the first row keeps the headers in view while scrolling.
        worksheet_freeze_panes(sheet, 1, 0);
        for (qsizetype r = 0; r < table.rows.size() && error == LXW_NO_ERROR; ++r) {
            const QList<ExportCell> &row = table.rows.at(r);
            for (qsizetype c = 0; c < row.size() && error == LXW_NO_ERROR; ++c)
                error = writeXlsxCell(sheet, lxw_row_t(r + 1), lxw_col_t(c), row.at(c), formats);
        }
    }
    // The workbook is written, and freed, by closing it, also after an error.
    const lxw_error closed = workbook_close(book);
    if (error == LXW_NO_ERROR)
        error = closed;
    // File-creation errors carry no system text of their own, so the reason is guessed from errno.
    if (error == LXW_ERROR_CREATING_XLSX_FILE || error == LXW_ERROR_CREATING_TMPFILE)
        return failure(path, reasonFor(path, qt_error_string(errno)));
    if (error != LXW_NO_ERROR)
        return failure(path,
                       QStringLiteral("erro ao gerar a planilha (%1)").arg(QString::fromUtf8(lxw_strerror(error))));

    std::error_code renameError;
    // The rename replaces an existing target in one step. On failure the temporary file is removed
    // when it goes out of scope, and the old file stays.
    std::filesystem::rename(fsPath(temporary.fileName()), fsPath(path), renameError);
    if (renameError)
        return failure(path, reasonFor(path, qt_error_string(renameError.value())));
    temporary.setAutoRemove(false); // it is the target now
    return {};
}

QFuture<QString> ListExport::writeInBackground(ExportTable table, Format format, const QString &path)
{
    // The table is moved into the task, and the worker has its own copies of the format and path.
    // The future's result is the same string write() returns.
    return QtConcurrent::run([table = std::move(table), format, path] { return write(table, format, path); });
}

} // namespace orvala

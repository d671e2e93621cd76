#pragma once

// The file side of "Exportar": a list's rows as CSV for Brazilian
// spreadsheets or as XLSX, saved atomically. No widgets: it can run on a
// worker thread (writeInBackground).
//
// CSV: UTF-8 with a byte order mark (so spreadsheets take it as UTF-8), ";"
// between fields, CRLF line ends, a field quoted when it holds ";", a quote
// or a line break (quotes doubled). Numbers with a decimal comma and no
// thousands separators ("1234,56"), percentages as "12,50%", dates dd/MM/yyyy
// and dd/MM/yyyy HH:mm. A text that a spreadsheet would take for a formula
// (starting with "=", "+", "-", "@", a tab or a carriage return) gets a
// leading apostrophe, so that an exported name can never run as a formula.
//
// XLSX (libxlsxwriter): one sheet, the header row bold and frozen, numbers as
// numbers with a number format ("#,##0.00", money "R$ #,##0.00", "0.00%"),
// dates as real dates formatted dd/mm/yyyy (dd/mm/yyyy hh:mm with a time),
// texts as texts (never formulas).
//
// Saving never leaves a partial file: CSV goes through QSaveFile; XLSX is
// written to a temporary file in the target folder and renamed into place
// (replacing an older file of that name only when the new one is complete).
// A failure returns "Não foi possível gravar em {path}: {reason}", the reason
// in Portuguese ("a pasta não existe", "permissão negada", …).

#include "ui/shell/widgets/exportcell.h"

#include <QFuture>
#include <QList>
#include <QStringList>

namespace orvala {

// What is exported: the columns' headers as shown and one list of cells per
// row (a short row is padded with empty cells).
struct ExportTable
{
    // The XLSX sheet's name (cut to what spreadsheets allow; "Planilha1"
    // when empty).
    QString title;
    QStringList headers;
    QList<QList<ExportCell>> rows;
};

class ListExport
{
public:
    enum class Format { Csv, Xlsx };

    // The CSV file's bytes, byte order mark included.
    static QByteArray csv(const ExportTable &table);

    // Writes `table` to `path`; empty on success, else the operator's text.
    [[nodiscard]] static QString write(const ExportTable &table, Format format, const QString &path);
    [[nodiscard]] static QString writeCsv(const ExportTable &table, const QString &path);
    [[nodiscard]] static QString writeXlsx(const ExportTable &table, const QString &path);

    // write() on a worker thread; the future gives its text.
    static QFuture<QString> writeInBackground(ExportTable table, Format format, const QString &path);

    // The message of a failed save: "Não foi possível gravar em {path}: {reason}".
    static QString failure(const QString &path, const QString &reason);
};

} // namespace orvala

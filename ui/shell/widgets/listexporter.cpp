/*
 * Exports a PagedList's rows to a file. offer() pops up a menu with the two formats, asks for a
 * file name that defaults to the Documents folder, and calls run(). run() fetches every row
 * through the list's fetchAll() behind a progress dialog, builds a typed ExportTable from the
 * exported columns, and hands it to ListExport::writeInBackground(). The progress dialog is
 * deleted on cancel, on a fetch error and when the write ends, so each callback reaches it only
 * through a QPointer. `done` gets the error text, which is empty on success and "Exportação
 * cancelada" after a cancel; offer's callback shows nothing for a cancel.
 */
#include "ui/shell/widgets/listexporter.h"

#include "ui/services/whenready.h"
#include "ui/shell/widgets/jsontext.h"
#include "ui/shell/widgets/listexport.h"
#include "ui/shell/widgets/pagedlist.h"

#include <QDir>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QStandardPaths>

namespace orvala {

namespace {

// The cell's type follows the column kind. Numeric and date kinds use only the typed value, and an
// invalid value gives an empty cell. Every other kind takes the typed value as text, or the shown
// text when there is no typed value.
ExportCell cellOf(const JsonColumn &column, const QJsonObject &row, const QString &shown)
{
    const QVariant typed = column.typed ? column.typed(row) : QVariant();
    switch (column.kind) {
    case ColumnKind::Money:
        return typed.isValid() ? ExportCell::money(typed.toDouble()) : ExportCell();
    case ColumnKind::Count:
        // Counts are rounded to whole numbers, so a typed 2.6 is exported as the integer 3.
        return typed.isValid() ? ExportCell::integer(qRound64(typed.toDouble())) : ExportCell();
    case ColumnKind::Number:
        return typed.isValid() ? ExportCell::number(typed.toDouble()) : ExportCell();
    case ColumnKind::Percentage:
        return typed.isValid() ? ExportCell::percentage(typed.toDouble()) : ExportCell();
    case ColumnKind::Date:
        return typed.isValid() ? ExportCell::date(typed.toDate()) : ExportCell();
    case ColumnKind::DateTime:
        // A DateTime column whose typed value is a plain QDate is exported as a date without a
        // time.
        if (typed.typeId() == QMetaType::QDate)
            return ExportCell::date(typed.toDate());
        return typed.isValid() ? ExportCell::dateTime(typed.toDateTime()) : ExportCell();
    default:
        break;
    }
    const QString text = typed.isValid() ? typed.toString() : shown;
    // The "—" shown for a missing value becomes an empty cell rather than a text.
    return text.isEmpty() || text == u"—" ? ExportCell() : ExportCell::text(text);
}

// Uses exportName, then the title, then "lista", plus the extension: a title of "Pedidos de Venda"
// with CSV gives "Pedidos de Venda.csv".
QString fileName(const PagedList *list, ListExporter::Format format)
{
    QString base = list->spec().exportName.isEmpty() ? list->spec().title : list->spec().exportName;
    if (base.isEmpty())
        base = QStringLiteral("lista");
    return base + (format == ListExporter::Format::Csv ? u".csv" : u".xlsx");
}

} // namespace

// Returns indices in column order, so headers and each row's cells line up with each other.
QList<int> ListExporter::exportedColumns(const QList<JsonColumn> &columns)
{
    QList<int> out;
    for (int c = 0; c < columns.size(); ++c) {
        if (columns.at(c).kind != ColumnKind::Check && columns.at(c).kind != ColumnKind::Actions
            && !columns.at(c).chevron)
            out.append(c);
    }
    return out;
}

void ListExporter::offer(PagedList *list, QWidget *anchor)
{
    auto *menu = new QMenu(anchor);
    menu->setObjectName(QStringLiteral("exportMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The list may be destroyed while the menu or the file dialog is open, so every later step
    // checks this guard.
    const QPointer<PagedList> guard(list);
    const auto choose = [guard](Format format) {
        if (!guard)
            return;
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        const QString path = QFileDialog::getSaveFileName(
            guard, QStringLiteral("Exportar"), QDir(folder).filePath(fileName(guard, format)),
            format == Format::Csv ? QStringLiteral("CSV (*.csv)") : QStringLiteral("Excel (*.xlsx)"));
        // getSaveFileName runs its own event loop, so the guard is checked again after it returns.
        if (path.isEmpty() || !guard)
            return;
        run(guard, format, path, [guard, path](const QString &failure) {
            // A cancel is the operator's own choice and gets no message box.
            if (!guard || failure == u"Exportação cancelada")
                return;
            auto *box = new QMessageBox(
                failure.isEmpty() ? QMessageBox::Information : QMessageBox::Warning, QStringLiteral("Exportar"),
                failure.isEmpty() ? QStringLiteral("Arquivo gravado: %1").arg(path) : failure, QMessageBox::Ok, guard);
            box->setObjectName(QStringLiteral("exportResult"));
            // Plain text keeps a path or error that contains markup from being rendered as markup.
            box->setTextFormat(Qt::PlainText);
            box->setAttribute(Qt::WA_DeleteOnClose);
            box->open();
        });
    };
    menu->addAction(QStringLiteral("CSV (planilha, separado por ;)"), list, [choose] { choose(Format::Csv); });
    menu->addAction(QStringLiteral("Excel (XLSX)"), list, [choose] { choose(Format::Xlsx); });
    menu->popup(anchor->mapToGlobal(QPoint(0, anchor->height())));
}

void ListExporter::run(PagedList *list, Format format, const QString &path, std::function<void(const QString &)> done)
{
    // A range of 0 to 0 shows a busy indicator until the first progress report sets a maximum.
    auto *progress =
        new QProgressDialog(QStringLiteral("Buscando os registros…"), QStringLiteral("Cancelar"), 0, 0, list);
    progress->setObjectName(QStringLiteral("exportProgress"));
    progress->setWindowTitle(QStringLiteral("Exportar"));
    // The dialog appears only if the work lasts 300 ms, so a quick export does not flash a window.
    progress->setMinimumDuration(300);
    // Without these two settings, setValue() reaching the maximum would close or reset the dialog
    // before the file is written.
    progress->setAutoClose(false);
    progress->setAutoReset(false);
    const QPointer<QProgressDialog> guard(progress);
    QObject::connect(progress, &QProgressDialog::canceled, list, [list, guard, done] {
        list->cancelFetchAll();
        if (guard)
            guard->deleteLater();
        if (done)
            done(QStringLiteral("Exportação cancelada"));
    });
    // The columns are copied now, so the indices in `exported` still match when the rows arrive.
    const QList<JsonColumn> columns = list->model()->columns();
    const QList<int> exported = exportedColumns(columns);
    list->fetchAll(
        [guard](int fetched, int total) {
            if (!guard)
                return;
            // Taking the larger value keeps the bar in range when more rows arrive than the
            // reported total: with a total of 120 and 130 fetched, the maximum becomes 130.
            guard->setMaximum(std::max(total, fetched));
            guard->setValue(fetched);
            guard->setLabelText(QStringLiteral("Buscando os registros… %1 de %2").arg(fetched).arg(total));
        },
        [list, guard, columns, exported, format, path, done](const QJsonArray &rows, const QString &error) {
            if (!error.isEmpty()) {
                if (guard)
                    guard->deleteLater();
                if (done)
                    done(error);
                return;
            }
            ExportTable table;
            table.title = list->spec().title;
            for (int c : exported)
                table.headers.append(columns.at(c).header);
            table.rows.reserve(rows.size());
            for (const QJsonValue &v : rows) {
                const QJsonObject row = v.toObject();
                QList<ExportCell> cells;
                for (int c : exported) {
                    const JsonColumn &column = columns.at(c);
                    // The shown text comes from the column's format when it has one, otherwise
                    // from the raw field; cellOf uses it only for text kinds or when there is no
                    // typed value.
                    const QString text = column.format ? column.format(row) : json::text(row.value(column.field));
                    cells.append(cellOf(column, row, text));
                }
                table.rows.append(cells);
            }
            if (guard) {
                guard->setLabelText(QStringLiteral("Gravando o arquivo…"));
                // Setting the maximum back to 0 returns the bar to busy mode while the file is
                // written.
                guard->setMaximum(0);
            }
            // Maps ListExporter's Format onto ListExport's identical enum.
            const auto format2 = format == Format::Csv ? ListExport::Format::Csv : ListExport::Format::Xlsx;
            whenReady(list, ListExport::writeInBackground(std::move(table), format2, path),
                      [guard, done](const QString &failure) {
                          if (guard)
                              guard->deleteLater();
                          if (done)
                              done(failure);
                      });
        });
}

} // namespace orvala

#pragma once

// "Exportar" of a list: every row matching the list's filters, fetched page
// by page behind a progress dialog with "Cancelar", written as CSV or XLSX
// with the list's columns as shown and its values typed.

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class QWidget;

namespace orvala {

class PagedList;
struct JsonColumn;

class ListExporter
{
public:
    enum class Format { Csv, Xlsx };

    // The menu under the list's "Exportar" button: format, file, run.
    static void offer(PagedList *list, QWidget *anchor);
    // Exports to `path` without asking; `done` gets the error text (empty
    // when the file was written). The list keeps running meanwhile.
    static void run(PagedList *list, Format format, const QString &path,
                    std::function<void(const QString &error)> done = {});

    // The exported columns of a list (all but the tick and action columns).
    static QList<int> exportedColumns(const QList<JsonColumn> &columns);
};

} // namespace orvala

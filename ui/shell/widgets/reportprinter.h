#pragma once

// The print layout of report views: a report is built from headings, text
// lines, tables, rows of totals and charts, laid out on pages black on white
// whatever the theme (text #111111, Arial 11 px, 24 px margin), tables across
// the full width with collapsed 1 px #cccccc borders, cells padded 4 by 8 px,
// header rows on #eeeeee and footer rows on #f0f0f0. A table row is never
// split across pages; a table that continues on a new page repeats its
// header row; a table without rows reads "Nenhum registro no período". Every
// page carries the company and the period at its top (when given) and
// "Página x de y" at its foot. The same layout is painted on the screen's
// preview, the printer and the PDF file.

#include <QFont>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QPagedPaintDevice;
class QPainter;
class QWidget;

namespace orvala::print {

struct ReportTable
{
    QStringList header;
    QList<QStringList> rows;
    QStringList footer;              // empty: no footer row
    QList<Qt::Alignment> alignments; // per column; left when absent
};

// A column of a table built from server rows: its header, its text, and
// optionally a figure summed into the footer (shown as money or a count).
struct ReportColumn
{
    enum class Total { None, Money, Count };
    using Text = std::function<QString(const QJsonObject &row)>;
    using Value = std::function<double(const QJsonObject &row)>;

    ReportColumn(QString header, Text text, Qt::Alignment alignment = Qt::AlignLeft, Total total = Total::None,
                 Value value = {})
        : header(std::move(header)), text(std::move(text)), alignment(alignment), total(total), value(std::move(value))
    {
    }

    QString header;
    Text text;
    Qt::Alignment alignment = Qt::AlignLeft;
    Total total = Total::None;
    Value value; // what the total sums
};

// The table of `rows` with a footer row ("TOTAL" in the first column, then
// the sums) when a column has a total.
ReportTable reportTable(const QJsonArray &rows, const QList<ReportColumn> &columns,
                        const QString &footerLabel = QStringLiteral("TOTAL"));

// What a table without rows prints.
inline const QString kNoRecords = QStringLiteral("Nenhum registro no período");

class Report
{
public:
    enum class Kind { Heading, Text, Table, Chart };
    using ChartPainter = std::function<void(QPainter &painter, const QRectF &rect)>;
    struct Block
    {
        Kind kind;
        QString text;
        ReportTable table;
        qreal height = 0;                    // charts
        std::shared_ptr<ChartPainter> paint; // charts
    };

    Report &heading(const QString &text);
    Report &text(const QString &text);
    // "{label}: {value}".
    Report &parameter(const QString &label, const QString &value);
    Report &table(ReportTable table);
    // A row of boxes: each label over its figure.
    Report &totals(const QList<std::pair<QString, QString>> &totals);
    // A chart `height` pixels high across the page, drawn by `paint`.
    Report &chart(qreal height, ChartPainter paint);
    // The company and period printed at the top of every page.
    Report &pageHeader(const QString &company, const QString &period);

    const QList<Block> &blocks() const { return m_blocks; }
    QString company() const { return m_company; }
    QString period() const { return m_period; }
    bool hasPageHeader() const { return !m_company.isEmpty() || !m_period.isEmpty(); }

private:
    QList<Block> m_blocks;
    QString m_company;
    QString m_period;
};

// One thing placed on a page, in CSS pixels from the page's top-left corner.
struct PlacedItem
{
    enum class Kind { Heading, Text, HeaderRow, BodyRow, FooterRow, EmptyRow, Chart, PageHeader, PageFooter };
    Kind kind;
    int page;
    QRectF rect;
    QStringList cells;         // one text for headings and text lines
    QList<qreal> columnWidths; // for rows
    QList<Qt::Alignment> alignments;
    int block = -1; // charts: the report block drawn
};

struct ReportLayout
{
    int pageCount = 0;
    QList<PlacedItem> items;
    // The company and period at the top of each page and "Página x de y"
    // at its foot, one of each per page.
    QList<PlacedItem> pageMarks;
};

// "Página {page} de {count}" (page from 1).
QString pageNumberText(int page, int count);

constexpr qreal kMarginPx = 24;
constexpr qreal kCellPadX = 8;
constexpr qreal kCellPadY = 4;

QFont reportFont();

// Lays the report out on pages of `pageSize` CSS pixels (96 per inch).
ReportLayout layoutReport(const Report &report, const QSizeF &pageSize, const QFont &font = reportFont());

// Paints the report on a printer or PDF writer; returns the page count.
int paintReport(const Report &report, QPagedPaintDevice &device);

// Writes the report to a PDF file (A4); returns the page count, or 0 when
// the file cannot be written.
int writePdf(const Report &report, const QString &path, const QString &title = {});

// Opens the print preview, from which the operator prints.
void previewReport(const Report &report, const QString &title, QWidget *parent);

} // namespace orvala::print

#pragma once

// The print layout of report views: a report is built from headings, text
// lines and tables, laid out on pages black on white whatever the theme
// (text #111111, Arial 11 px, 24 px margin), tables across the full width with
// collapsed 1 px #cccccc borders, cells padded 4 by 8 px, header rows on
// #eeeeee and footer rows on #f0f0f0. A table row is never split across
// pages; a table that continues on a new page repeats its header row.

#include <QFont>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

class QPagedPaintDevice;
class QWidget;

namespace orvala::print {

struct ReportTable
{
    QStringList header;
    QList<QStringList> rows;
    QStringList footer;              // empty: no footer row
    QList<Qt::Alignment> alignments; // per column; left when absent
};

class Report
{
public:
    enum class Kind { Heading, Text, Table };
    struct Block
    {
        Kind kind;
        QString text;
        ReportTable table;
    };

    Report &heading(const QString &text);
    Report &text(const QString &text);
    Report &table(ReportTable table);
    const QList<Block> &blocks() const { return m_blocks; }

private:
    QList<Block> m_blocks;
};

// One thing placed on a page, in CSS pixels from the page's top-left corner.
struct PlacedItem
{
    enum class Kind { Heading, Text, HeaderRow, BodyRow, FooterRow };
    Kind kind;
    int page;
    QRectF rect;
    QStringList cells;         // one text for headings and text lines
    QList<qreal> columnWidths; // for rows
    QList<Qt::Alignment> alignments;
};

struct ReportLayout
{
    int pageCount = 0;
    QList<PlacedItem> items;
};

constexpr qreal kMarginPx = 24;
constexpr qreal kCellPadX = 8;
constexpr qreal kCellPadY = 4;

QFont reportFont();

// Lays the report out on pages of `pageSize` CSS pixels (96 per inch).
ReportLayout layoutReport(const Report &report, const QSizeF &pageSize, const QFont &font = reportFont());

// Paints the report on a printer or PDF writer; returns the page count.
int paintReport(const Report &report, QPagedPaintDevice &device);

// Opens the print preview, from which the operator prints.
void previewReport(const Report &report, const QString &title, QWidget *parent);

} // namespace orvala::print

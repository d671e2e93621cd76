#pragma once

// Where a report view shows its result: the pages as they will print (the
// same painting as the printer and the PDF file), and the buttons
// "Visualizar impressão" (the print preview window), "Imprimir" and
// "Salvar PDF…". The view builds the report (title, parameters, tables,
// totals, charts) once and hands it over; nothing here blocks the window.

#include "ui/shell/widgets/reportprinter.h"

#include <QWidget>

class QLabel;
class QPrintPreviewWidget;
class QPrinter;
class QPushButton;

namespace orvala {

class ReportArea : public QWidget
{
    Q_OBJECT
public:
    explicit ReportArea(QWidget *parent = nullptr);
    ~ReportArea() override;

    // Shows `report`; `title` names the document and the preview window.
    void setReport(print::Report report, const QString &title);
    void clear();
    bool hasReport() const { return m_hasReport; }
    const print::Report &report() const { return m_report; }
    QString title() const { return m_title; }

    // Writes the PDF; returns its page count (0 when it cannot be written)
    // and tells the result under the buttons.
    int savePdf(const QString &path);
    // Opens the print preview window, the print dialog, or the chooser of
    // the PDF file.
    void preview();
    void print();
    void choosePdf();

    QString statusText() const;
    QPrintPreviewWidget *pages() const { return m_pages; }

Q_SIGNALS:
    void pdfSaved(const QString &path, int pages);

private:
    void update();

    print::Report m_report;
    QString m_title;
    bool m_hasReport = false;
    QPrinter *m_printer = nullptr;
    QPrintPreviewWidget *m_pages = nullptr;
    QPushButton *m_preview = nullptr;
    QPushButton *m_print = nullptr;
    QPushButton *m_pdf = nullptr;
    QLabel *m_status = nullptr;
};

} // namespace orvala

/*
 * Shows a print::Report in an embedded page preview and offers the preview window, printing and
 * PDF export for it. setReport and clear swap the report, enable or disable the three buttons
 * through the private update, and ask the page preview to repaint, which calls back through
 * paintRequested. The embedded preview, the print dialog and the PDF all paint with
 * print::paintReport. The label under the buttons tells the result of the last PDF.
 */
#include "ui/shell/widgets/reportarea.h"

#include "ui/shell/widgets/labels.h"
#include "ui/shell/widgets/viewactions.h"

#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvala {

ReportArea::ReportArea(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("reportArea"));
    // QPrinter is not a QObject, so this class deletes it in its destructor; the embedded preview
    // and the print dialog both use this one printer, so settings the dialog applies stay on it.
    m_printer = new QPrinter(QPrinter::HighResolution);
    m_printer->setPageSize(QPageSize(QPageSize::A4));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto *buttons = new QHBoxLayout;
    m_status = plainLabel({}, this, QStringLiteral("reportStatus"));
    m_status->setProperty("tone", QStringLiteral("muted"));
    m_status->setWordWrap(true);
    buttons->addWidget(m_status, 1);
    m_preview = new QPushButton(QStringLiteral("Visualizar impressão"), this);
    m_preview->setObjectName(QStringLiteral("reportPreview"));
    m_print = new QPushButton(QStringLiteral("Imprimir"), this);
    m_print->setObjectName(QStringLiteral("reportPrint"));
    viewactions::mark(m_print, ViewActionKind::Print);
    m_pdf = new QPushButton(QStringLiteral("Salvar PDF…"), this);
    m_pdf->setObjectName(QStringLiteral("reportPdf"));
    for (QPushButton *b : {m_preview, m_print, m_pdf}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);

    m_pages = new QPrintPreviewWidget(m_printer, this);
    m_pages->setObjectName(QStringLiteral("reportPages"));
    m_pages->setZoomMode(QPrintPreviewWidget::FitToWidth);
    layout->addWidget(m_pages, 1);
    // The preview asks for its pages each time updatePreview is called; with no report nothing is
    // painted.
    connect(m_pages, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter *printer) {
        if (m_hasReport)
            print::paintReport(m_report, *printer);
    });

    connect(m_preview, &QPushButton::clicked, this, &ReportArea::preview);
    connect(m_print, &QPushButton::clicked, this, &ReportArea::print);
    connect(m_pdf, &QPushButton::clicked, this, &ReportArea::choosePdf);
    // This is the class's own update, which hides QWidget::update; it starts the buttons disabled,
    // as no report is set yet.
    update();
}

// m_pages is a child widget and would otherwise be deleted by the QObject destructor, which runs
// after this body has already freed the printer.
ReportArea::~ReportArea()
{
    delete m_pages; // it paints on the printer, which goes after it
    delete m_printer;
}

void ReportArea::setReport(print::Report report, const QString &title)
{
    m_report = std::move(report);
    m_title = title;
    m_hasReport = true;
    m_printer->setDocName(title);
    // A PDF message about the previous report no longer applies.
    m_status->clear();
    update();
    // Repaints the pages through paintRequested with the new report.
    m_pages->updatePreview();
}

void ReportArea::clear()
{
    m_report = {};
    m_hasReport = false;
    m_status->clear();
    update();
    m_pages->updatePreview();
}

int ReportArea::savePdf(const QString &path)
{
    // Without a report nothing is written and the status line is left as it was.
    if (!m_hasReport)
        return 0;
    // writePdf returns 0 when painting cannot start on the file, which takes the else branch; 3
    // pages read "(3 páginas)" and 1 reads "(1 página)".
    const int pages = print::writePdf(m_report, path, m_title);
    if (pages > 0) {
        m_status->setText(QStringLiteral("PDF salvo em %1 (%2 %3).")
                              .arg(QDir::toNativeSeparators(path))
                              .arg(pages)
                              .arg(pages == 1 ? QStringLiteral("página") : QStringLiteral("páginas")));
        Q_EMIT pdfSaved(path, pages);
    } else {
        m_status->setText(QStringLiteral("Não foi possível gravar o PDF em %1.").arg(QDir::toNativeSeparators(path)));
    }
    return pages;
}

void ReportArea::preview()
{
    if (m_hasReport)
        print::previewReport(m_report, m_title, this);
}

void ReportArea::print()
{
    if (!m_hasReport)
        return;
    // open() keeps the dialog from blocking the window, and WA_DeleteOnClose frees it once it
    // closes.
    auto *dialog = new QPrintDialog(m_printer, this);
    dialog->setObjectName(QStringLiteral("reportPrintDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Printing happens only on accept, on the printer the dialog has just configured, so the
    // layout follows the page size chosen there.
    connect(dialog, qOverload<>(&QDialog::accepted), this, [this] { print::paintReport(m_report, *m_printer); });
    dialog->open();
}

void ReportArea::choosePdf()
{
    if (!m_hasReport)
        return;
    auto *dialog = new QFileDialog(this, QStringLiteral("Salvar PDF"));
    dialog->setObjectName(QStringLiteral("reportPdfDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setNameFilter(QStringLiteral("PDF (*.pdf)"));
    // The path arrives through fileSelected on accept; the default suffix is added when the typed
    // name has none, and the suggested name is the report title.
    dialog->setDefaultSuffix(QStringLiteral("pdf"));
    dialog->selectFile(m_title + QStringLiteral(".pdf"));
    connect(dialog, &QFileDialog::fileSelected, this, [this](const QString &path) { savePdf(path); });
    dialog->open();
}

QString ReportArea::statusText() const
{
    return m_status->text();
}

void ReportArea::update()
{
    // Every action needs a report; preview, print and choosePdf also check m_hasReport themselves,
    // so a direct call without one does nothing.
    for (QPushButton *b : {m_preview, m_print, m_pdf})
        b->setEnabled(m_hasReport);
}

} // namespace orvala

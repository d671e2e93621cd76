/*
 * Builds the labels page: a header with the PDF and print buttons, a product picker with size
 * buttons and QR and price check boxes, a table of chosen lines with editable copy counts, and a
 * live preview. Every change (lines added or removed, size, options) ends in refresh(), which
 * shows the empty notice or the list, fits the table to its rows and hands the preview a new
 * LabelSheet built from the model's lines, the options and the cached QR images. linesChanged()
 * makes a QR image only for codes not yet in the cache. Printing goes through a preview dialog;
 * PDF writing runs on a worker and reports through a toast and pdfWritten().
 */
#include "ui/inventory/labelsview.h"

#include "ui/inventory/barcodes.h"
#include "ui/inventory/labellinesmodel.h"
#include "ui/inventory/labelpreview.h"
#include "ui/services/whenready.h"
#include "ui/shell/widgets/labels.h"
#include "ui/shell/widgets/listdelegate.h"
#include "ui/shell/widgets/productsearch.h"
#include "ui/shell/widgets/scrollpage.h"
#include "ui/shell/widgets/searchpicker.h"
#include "ui/shell/widgets/tablefit.h"
#include "ui/shell/widgets/toasthost.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>
#include <QtConcurrent>

namespace orvala::inventory {

namespace {

// The list's cells, with the copy count edited in a number field of 1 to
// 100.
class LinesDelegate final : public ListDelegate
{
public:
    using ListDelegate::ListDelegate;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Only the copy column gets the number field; its 1 to kMaxCopies range matches the range
        // copiesFromText() allows.
        if (index.column() != LabelLinesModel::Copies)
            return ListDelegate::createEditor(parent, option, index);
        auto *spin = new QSpinBox(parent);
        spin->setObjectName(QStringLiteral("labelCopiesEditor"));
        spin->setRange(1, kMaxCopies);
        spin->setFrame(false);
        spin->setAlignment(Qt::AlignRight);
        return spin;
    }
};

} // namespace

LabelsView::LabelsView(CommandCatalogue &catalogue, ToastHost *toasts, QWidget *parent)
    : QWidget(parent), m_toasts(toasts)
{
    setObjectName(QStringLiteral("labelsView"));
    const ScrollPage page = makeScrollPage(this, QStringLiteral("labelsScroll"));

    auto *header = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    QLabel *title = plainLabel(QStringLiteral("Etiquetas / QR Code"), "viewTitle", page.page);
    title->setProperty("textSize", QStringLiteral("title"));
    titles->addWidget(title);
    titles->addWidget(
        plainLabel(QStringLiteral("Gere e imprima etiquetas para produtos"), "viewSubtitle", page.page, "muted"));
    header->addLayout(titles);
    header->addStretch();
    m_pdf = new QPushButton(QStringLiteral("Salvar PDF…"), page.page);
    m_pdf->setObjectName(QStringLiteral("labelsPdf"));
    m_print = new QPushButton(QStringLiteral(" Imprimir Etiquetas"), page.page);
    m_print->setObjectName(QStringLiteral("labelsPrint"));
    m_print->setProperty("variant", QStringLiteral("primary"));
    header->addWidget(m_pdf);
    header->addWidget(m_print);
    page.layout->addLayout(header);

    auto *options = new QHBoxLayout;
    SearchPicker::Spec spec = productSearch(catalogue, 10, 2);
    spec.placeholder = QStringLiteral("Adicionar produto...");
    m_picker = new SearchPicker(std::move(spec), page.page);
    m_picker->setObjectName(QStringLiteral("labelsPicker"));
    m_picker->setMinimumWidth(280);
    options->addWidget(m_picker, 1);
    options->addSpacing(12);
    options->addWidget(plainLabel(QStringLiteral("Tamanho:"), "labelsSizeCaption", page.page));
    auto *sizes = new QButtonGroup(this);
    // One checkable button per size; the QButtonGroup keeps them exclusive, and each object name
    // ends with the size's id, which setSize() relies on to find the chosen one.
    for (const LabelSize size : {LabelSize::Small, LabelSize::Medium, LabelSize::Large}) {
        const LabelSizeInfo &info = labelSizeInfo(size);
        auto *button = new QPushButton(QString::fromUtf8(info.button), page.page);
        button->setObjectName(QStringLiteral("labelsSize_%1").arg(QLatin1StringView(info.id)));
        button->setCheckable(true);
        button->setChecked(size == m_options.size);
        sizes->addButton(button);
        options->addWidget(button);
        m_sizeButtons.append(button);
        // clicked, not toggled, so the setChecked() calls inside setSize() do not call setSize()
        // again.
        connect(button, &QPushButton::clicked, this, [this, size] { setSize(size); });
    }
    options->addSpacing(12);
    m_qrOption = new QCheckBox(QStringLiteral("QR Code"), page.page);
    m_qrOption->setObjectName(QStringLiteral("labelsQr"));
    m_qrOption->setChecked(m_options.qr);
    m_priceOption = new QCheckBox(QStringLiteral("Preço"), page.page);
    m_priceOption->setObjectName(QStringLiteral("labelsPrice"));
    m_priceOption->setChecked(m_options.price);
    options->addWidget(m_qrOption);
    options->addWidget(m_priceOption);
    page.layout->addLayout(options);

    m_empty = plainLabel(QStringLiteral("Adicione produtos para gerar etiquetas"), "labelsEmpty", page.page, "muted");
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setMinimumHeight(160);
    page.layout->addWidget(m_empty);

    m_listPanel = new QWidget(page.page);
    m_listPanel->setObjectName(QStringLiteral("labelsListPanel"));
    auto *list = new QVBoxLayout(m_listPanel);
    list->setContentsMargins(0, 0, 0, 0);
    m_lines = new LabelLinesModel(this);
    m_table = new QTableView(m_listPanel);
    m_table->setObjectName(QStringLiteral("labelsTable"));
    m_table->setModel(m_lines);
    RowAction remove{QStringLiteral("remove"), QStringLiteral("trash"), QStringLiteral("Remover"), Tone::Danger};
    // The delegate's single row action removes the clicked row from the model.
    auto *delegate = new LinesDelegate({remove}, m_table);
    m_table->setItemDelegate(delegate);
    connect(delegate, &ListDelegate::actionClicked, this,
            [this](int, const QModelIndex &index) { m_lines->removeAt(index.row()); });
    // Every trigger, so a single click on a copy count opens the number field at once.
    m_table->setEditTriggers(QAbstractItemView::AllEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setShowGrid(false);
    m_table->setWordWrap(false);
    m_table->verticalHeader()->hide();
    // Rows have a fixed height and the table never scrolls, because fitTable() makes it tall
    // enough for every row and the page scrolls instead.
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->verticalHeader()->setDefaultSectionSize(32);
    m_table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QHeaderView *columns = m_table->horizontalHeader();
    columns->setSectionResizeMode(LabelLinesModel::Name, QHeaderView::Stretch);
    columns->setSectionResizeMode(LabelLinesModel::Barcode, QHeaderView::ResizeToContents);
    columns->setSectionResizeMode(LabelLinesModel::Copies, QHeaderView::Fixed);
    columns->setSectionResizeMode(LabelLinesModel::Remove, QHeaderView::Fixed);
    columns->resizeSection(LabelLinesModel::Copies, 110);
    columns->resizeSection(LabelLinesModel::Remove, delegate->actionsWidth());
    // The filter refits the table when a style change or showing can change its measured heights.
    m_table->installEventFilter(this);
    list->addWidget(m_table);
    list->addWidget(plainLabel(QStringLiteral("Preview de impressão:"), "labelsPreviewCaption", m_listPanel, "muted"));
    m_preview = new LabelPreview(m_listPanel);
    list->addWidget(m_preview);
    page.layout->addWidget(m_listPanel);
    page.layout->addStretch();

    // The picked product goes into the model; the model's linesChanged signal then makes the QR
    // images and refreshes the page.
    connect(m_picker, &SearchPicker::picked, this, [this](const QJsonObject &row) { m_lines->add(row); });
    connect(m_lines, &LabelLinesModel::linesChanged, this, [this] { linesChanged(); });
    // Each option change rebuilds the sheet, so the preview follows at once.
    connect(m_qrOption, &QCheckBox::toggled, this, [this](bool on) {
        m_options.qr = on;
        refresh();
    });
    connect(m_priceOption, &QCheckBox::toggled, this, [this](bool on) {
        m_options.price = on;
        refresh();
    });
    connect(m_print, &QPushButton::clicked, this, [this] { print(); });
    connect(m_pdf, &QPushButton::clicked, this, [this] {
        const QString path =
            QFileDialog::getSaveFileName(this, QStringLiteral("Salvar etiquetas em PDF"),
                                         QStringLiteral("etiquetas.pdf"), QStringLiteral("PDF (*.pdf)"));
        // An empty path means the operator cancelled the dialog.
        if (!path.isEmpty())
            savePdf(path);
    });
    // Sets the first visibility of the empty notice, list and buttons and gives the preview its
    // first sheet.
    refresh();
}

void LabelsView::setSize(LabelSize size)
{
    m_options.size = size;
    for (QAbstractButton *button : std::as_const(m_sizeButtons)) {
        // Matches by the labelsSize_<id> object name set in the constructor.
        const bool chosen = button->objectName().endsWith(QLatin1StringView(labelSizeInfo(size).id));
        button->setChecked(chosen);
    }
    refresh();
}

void LabelsView::linesChanged()
{
    // Every product without a QR image gets one; one Zint refuses stays
    // without (and is not tried again).
    for (const LabelLine &line : m_lines->lines()) {
        // A code already in the cache is skipped even when its image is null, so a refused code is
        // tried only once, and a product removed and added again reuses its image.
        if (m_qr.contains(line.cod))
            continue;
        // The QR encodes the product's cod as decimal text.
        m_qr.insert(line.cod, barcode::qrCode(QString::number(line.cod)));
        // Counts every image inserted, null ones included.
        ++m_qrMade;
    }
    refresh();
}

LabelSheet LabelsView::sheet() const
{
    // The sheet holds its own lines, options and QR hash, so it stays usable after the list
    // changes.
    return LabelSheet(m_lines->lines(), m_options, m_qr);
}

void LabelsView::refresh()
{
    const bool any = m_lines->rowCount() > 0;
    m_empty->setVisible(!any);
    m_listPanel->setVisible(any);
    m_print->setVisible(any);
    m_pdf->setVisible(any);
    // Disabled while a PDF write runs, so only one write is in flight.
    m_pdf->setEnabled(!m_writing);
    fitTable();
    // A new sheet on every refresh; setSheet() discards the preview's cached layout.
    m_preview->setSheet(sheet());
}

void LabelsView::fitTable()
{
    // As tall as its rows: the page scrolls, not the table.
    m_table->setFixedHeight(heightForRows(m_table));
}

bool LabelsView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_table && (event->type() == QEvent::StyleChange || event->type() == QEvent::Show))
        fitTable();
    // The event still goes on to its normal handling.
    return QWidget::eventFilter(watched, event);
}

void LabelsView::print()
{
    if (m_lines->rowCount() == 0)
        return;
    // On the heap because the dialog is opened without blocking and outlives this call; the
    // printer is deleted when the dialog, closed with WA_DeleteOnClose, is destroyed.
    auto *printer = new QPrinter(QPrinter::HighResolution);
    printer->setDocName(QStringLiteral("Etiquetas"));
    auto *dialog = new QPrintPreviewDialog(printer, this);
    dialog->setObjectName(QStringLiteral("labelsPrintPreview"));
    dialog->setWindowTitle(QStringLiteral("Etiquetas"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Captured by value, so the dialog prints the labels as they stood when it opened, whatever
    // changes afterwards.
    const LabelSheet labels = sheet();
    // Runs each time the dialog asks for its pages.
    connect(dialog, &QPrintPreviewDialog::paintRequested, dialog, [labels](QPrinter *p) { labels.print(*p); });
    connect(dialog, &QObject::destroyed, [printer] { delete printer; });
    dialog->open();
}

void LabelsView::savePdf(const QString &path)
{
    // Refuses a second write while one runs, and an empty list.
    if (m_writing || m_lines->rowCount() == 0)
        return;
    m_writing = true;
    // Disables the PDF button before the work starts.
    refresh();
    const LabelSheet labels = sheet();
    // The worker gets only copies of the sheet and the path, never the view; the page count comes
    // back to the view's thread.
    whenReady(this, QtConcurrent::run([labels, path] { return labels.writePdf(path); }), [this, path](int pages) {
        m_writing = false;
        // Only the button is re-enabled; the preview and the list are left as they are.
        m_pdf->setEnabled(true);
        // m_toasts is a QPointer, so it is null when no toast host was given or it has been
        // destroyed.
        if (m_toasts) {
            if (pages > 0)
                m_toasts->success(QStringLiteral("PDF salvo (%1 página(s))").arg(pages));
            else
                m_toasts->error(QStringLiteral("Não foi possível salvar o PDF"));
        }
        // Sent on success and on failure alike; 0 pages means the file was not written.
        Q_EMIT pdfWritten(path, pages);
    });
}

} // namespace orvala::inventory

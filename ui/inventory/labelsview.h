#pragma once

#include "ui/inventory/labelsheet.h"

#include <QHash>
#include <QImage>
#include <QPointer>
#include <QWidget>

class QAbstractButton;
class QCheckBox;
class QLabel;
class QPushButton;
class QTableView;

namespace orvala {
class CommandCatalogue;
class SearchPicker;
class ToastHost;
} // namespace orvala

namespace orvala::inventory {

class LabelLinesModel;
class LabelPreview;

// "Etiquetas / QR": the operator picks products, sets how many copies of
// each label to print, a size and whether labels carry the QR code and the
// price, sees the labels as they will print and prints them (or writes a
// PDF). Nothing is stored: the list lives while the view is open. Each
// product's QR image is made once, when it enters the list, and kept.
class LabelsView : public QWidget
{
    Q_OBJECT
public:
    LabelsView(CommandCatalogue &catalogue, ToastHost *toasts, QWidget *parent = nullptr);

    SearchPicker *picker() const { return m_picker; }
    LabelLinesModel *lines() const { return m_lines; }
    LabelPreview *preview() const { return m_preview; }
    LabelOptions options() const { return m_options; }
    void setSize(LabelSize size);
    // The labels as they print now.
    LabelSheet sheet() const;
    // The QR images made so far, by `cod`, and how many were made.
    const QHash<int, QImage> &qrImages() const { return m_qr; }
    int qrImagesMade() const { return m_qrMade; }

    // Opens the print preview window, from which the operator prints.
    void print();
    // Writes the labels to a PDF file on a worker; pdfWritten() tells the
    // page count (0: the file could not be written).
    void savePdf(const QString &path);
    bool isWritingPdf() const { return m_writing; }

Q_SIGNALS:
    void pdfWritten(const QString &path, int pages);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fitTable();
    void linesChanged();
    void refresh();

    QPointer<ToastHost> m_toasts;
    LabelOptions m_options;
    SearchPicker *m_picker = nullptr;
    LabelLinesModel *m_lines = nullptr;
    QTableView *m_table = nullptr;
    QWidget *m_listPanel = nullptr;
    QLabel *m_empty = nullptr;
    LabelPreview *m_preview = nullptr;
    QPushButton *m_print = nullptr;
    QPushButton *m_pdf = nullptr;
    QList<QAbstractButton *> m_sizeButtons;
    QCheckBox *m_qrOption = nullptr;
    QCheckBox *m_priceOption = nullptr;
    QHash<int, QImage> m_qr;
    int m_qrMade = 0;
    bool m_writing = false;
};

} // namespace orvala::inventory

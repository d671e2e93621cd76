/*
 * Sets the main window's name, title, minimum and initial size, and a centered plain-text label as
 * central widget, which stays until the startup code sets the root view.
 */
#include "app/mainwindow.h"

#include <QLabel>

namespace orvala {

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(QStringLiteral("Orvala ERP"));
    setMinimumSize(kMinimumSize);
    resize(kInitialSize);

    auto *placeholder = new QLabel(QStringLiteral("Orvala ERP — Sistema de Gestão Empresarial"), this);
    placeholder->setObjectName(QStringLiteral("startPlaceholder"));
    placeholder->setTextFormat(Qt::PlainText);
    placeholder->setAlignment(Qt::AlignCenter);
    setCentralWidget(placeholder);
}

} // namespace orvala

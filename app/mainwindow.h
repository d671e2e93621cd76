#pragma once

#include <QMainWindow>

namespace orvala {

// The one main window: "Orvala ERP", 1280×800 at first, never below
// 1024×680, shown maximized.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    static constexpr QSize kInitialSize{1280, 800};
    static constexpr QSize kMinimumSize{1024, 680};

    explicit MainWindow(QWidget *parent = nullptr);
};

} // namespace orvala

#pragma once

#include <QWidget>

namespace orvala {
class CommandCatalogue;
class SettingsForm;
class ToastHost;
} // namespace orvala

namespace orvala::sales {

// "Configurações" of Sales: the company's sales parameters on four tabs
// (sale defaults, NF-e, restrictions, printing), saved whole. Fields this
// view does not show go back as loaded.
class SalesSettingsView : public QWidget
{
    Q_OBJECT
public:
    SalesSettingsView(CommandCatalogue &catalogue, ToastHost *toasts, QWidget *parent = nullptr);

    SettingsForm *form() const { return m_form; }

private:
    SettingsForm *m_form = nullptr;
};

} // namespace orvala::sales

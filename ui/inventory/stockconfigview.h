#pragma once

#include <QSet>
#include <QWidget>

class QTabWidget;

namespace orvala {
class CommandCatalogue;
class ReferenceTable;
class ToastHost;
} // namespace orvala

namespace orvala::inventory {

// "Configurações do Estoque": the stock locations (with their movements and
// balance) and the movement types, each a name list; the tab shown reloads
// every time it is chosen.
class StockConfigView : public QWidget
{
    Q_OBJECT
public:
    enum Tab { Locais, TiposMovimento };

    StockConfigView(CommandCatalogue &catalogue, ToastHost *toasts, QWidget *parent = nullptr);

    QTabWidget *tabs() const { return m_tabs; }
    ReferenceTable *locations() const { return m_locations; }
    ReferenceTable *types() const { return m_types; }

private:
    QTabWidget *m_tabs = nullptr;
    ReferenceTable *m_locations = nullptr;
    ReferenceTable *m_types = nullptr;
    QSet<int> m_seen;
};

} // namespace orvala::inventory

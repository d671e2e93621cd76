#pragma once

#include <QJsonArray>
#include <QWidget>

namespace orvala {
class CommandCatalogue;
class LoadSlot;
class PagedList;
} // namespace orvala

namespace orvala::inventory {

// "Itens Críticos": the products at zero, below zero or below their
// minimum, as the server classifies them, up to 500, sorted by name, with
// a filter by kind whose tabs count the rows received.
class CriticalItemsView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kLimit = 500;

    explicit CriticalItemsView(CommandCatalogue &catalogue, QWidget *parent = nullptr);

    PagedList *list() const { return m_list; }
    void reload();

    // The rows sorted by `nome` the pt-BR way, letter case ignored (a, Á, b).
    static QJsonArray sortedByName(const QJsonArray &rows);

private:
    void showRows();

    CommandCatalogue &m_catalogue;
    PagedList *m_list = nullptr;
    LoadSlot *m_slot = nullptr;
    QJsonArray m_rows;
    bool m_filterChanged = false; // the next refresh request is the filter's
};

} // namespace orvala::inventory

#pragma once

#include <QWidget>

namespace orvala {
class CommandCatalogue;
class DetailPanel;
class PagedList;
} // namespace orvala

namespace orvala::sales {

// "Notas Fiscais Eletrônicas": the NF-e the company issued, today's, of a
// period, authorised, cancelled or in the trash, with a search across all
// of them and the grand total of every match; a clicked note shows its
// fiscal details below it. The view issues nothing.
class IssuedNfeView : public QWidget
{
    Q_OBJECT
public:
    explicit IssuedNfeView(CommandCatalogue &catalogue, QWidget *parent = nullptr);

    PagedList *list() const { return m_list; }

    // The details of a note: twelve label/value pairs and the two actions
    // still to come.
    static DetailPanel *details(const QJsonObject &row);

private:
    PagedList *m_list = nullptr;
};

} // namespace orvala::sales

#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QWidget>

namespace orvala {
class CommandCatalogue;
class PagedList;
class ToastHost;
} // namespace orvala

namespace orvala::inventory {

class MovementDialog;

// "Movimentações": the company's stock movements, fifty a page within an
// optional date range, newest first; manual entries and exits are recorded,
// edited and deleted here, while a sale's movements stay read-only.
class MovementsView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kPageSize = 50;

    MovementsView(CommandCatalogue &catalogue, ToastHost *toasts, QWidget *parent = nullptr);

    PagedList *list() const { return m_list; }
    MovementDialog *dialog() const;
    const QJsonArray &locations() const { return m_locations; }
    const QJsonArray &types() const { return m_types; }

    void openForm(const QJsonObject &row); // empty: a new movement
    void deleteMovement(const QJsonObject &row);

private:
    CommandCatalogue &m_catalogue;
    QPointer<ToastHost> m_toasts;
    PagedList *m_list = nullptr;
    QPointer<MovementDialog> m_dialog;
    QJsonArray m_locations;
    QJsonArray m_types;
    QList<qint64> m_deleting;
};

} // namespace orvala::inventory

#pragma once

// "Contas a Receber" (side "C") and "Contas a Pagar" (side "D"): the titles
// page by page with status tabs, search, due-date range and the open totals;
// ticked titles are settled ("Receber"/"Pagar"), their settlement undone
// ("Desfazer") or moved to the trash ("Excluir"); titles are created and
// edited in the title editor. The accounts load once, when the view opens.

#include "ui/services/commandcatalogue.h"

#include <QJsonArray>
#include <QPointer>
#include <QWidget>

namespace orvala {
class LoadSlot;
class PagedList;
class ToastHost;
} // namespace orvala

namespace orvala::finance {

class SettlementDialog;
class TitleEditor;

class TitlesView : public QWidget
{
    Q_OBJECT
public:
    TitlesView(CommandCatalogue &catalogue, QPointer<ToastHost> toasts, const QString &side, QWidget *parent = nullptr);

    QString side() const { return m_side; }
    PagedList *list() const { return m_list; }
    const QJsonArray &accounts() const { return m_accounts; }
    // The sum of `vlrsld` over the ticked titles.
    double selectedTotal() const;

    // What the toolbar, the selection bar and a row's edit button open.
    SettlementDialog *openSettlement();
    TitleEditor *openEditor(const QJsonObject &row);

private:
    void reloadCurrent();

    CommandCatalogue &m_catalogue;
    QPointer<ToastHost> m_toasts;
    QString m_side;
    PagedList *m_list = nullptr;
    LoadSlot *m_accountsSlot = nullptr;
    QJsonArray m_accounts;
};

} // namespace orvala::finance

#pragma once

// "Extrato Bancário": the postings on the company's accounts page by page,
// with status tabs, search, date range, the inflow, outflow and balance of
// everything that matches; ticked postings are reconciled ("Conciliar"),
// their reconciliation undone ("Desfazer") or moved to the trash
// ("Excluir"); postings are created and edited in the posting editor.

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

class PostingEditor;

class StatementView : public QWidget
{
    Q_OBJECT
public:
    StatementView(CommandCatalogue &catalogue, QPointer<ToastHost> toasts, QWidget *parent = nullptr);

    PagedList *list() const { return m_list; }
    PostingEditor *openEditor(const QJsonObject &row);

private:
    CommandCatalogue &m_catalogue;
    QPointer<ToastHost> m_toasts;
    PagedList *m_list = nullptr;
    LoadSlot *m_accountsSlot = nullptr;
    QJsonArray m_accounts;
};

} // namespace orvala::finance

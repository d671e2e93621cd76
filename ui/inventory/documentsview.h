#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace orvala {
class Badge;
class CommandCatalogue;
class LoadSlot;
class PagedList;
class SearchPicker;
class ToastHost;
} // namespace orvala

namespace orvala::inventory {

class NewDocumentDialog;

// "Inventário": stock entry and exit documents. On the left the documents
// (type and status filters, dates from the first of the month to today,
// fifty a page); on the right the selected one with its items, the item
// form while it is open, and the actions its status allows. Create,
// finalise, undo and add share one busy flag.
class DocumentsView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kPageSize = 50;

    DocumentsView(CommandCatalogue &catalogue, ToastHost *toasts, QWidget *parent = nullptr);

    PagedList *list() const { return m_list; }
    PagedList *items() const { return m_items; }
    LoadSlot *itemsSlot() const { return m_itemsSlot; }
    SearchPicker *picker() const { return m_picker; }
    QLineEdit *quantityEdit() const { return m_quantity; }
    QLineEdit *lotEdit() const { return m_lot; }
    QPushButton *itemButton() const { return m_itemButton; }
    QPushButton *finaliseButton() const { return m_finaliseButton; }
    QPushButton *undoButton() const { return m_undoButton; }
    QPushButton *addButton() const { return m_addButton; }
    QWidget *addPanel() const { return m_addPanel; }
    NewDocumentDialog *newDialog() const;
    const QJsonObject &selected() const { return m_selected; }
    QString errorText() const { return m_error; }
    bool isBusy() const { return m_busy; }

    void select(const QJsonObject &document);
    void openNewDialog();
    void deleteDocument(const QJsonObject &document);
    void finalise();
    void undo();
    void addItem();
    void removeItem(const QJsonObject &item);
    void chooseProduct(qint64 cod, const QString &name);

private:
    QWidget *buildPanel();
    void loadItems();
    void clearSelection();
    void setError(const QString &error);
    void setBusy(bool busy);
    void refreshPanel();
    void clearItemForm();
    void runStatusChange(bool finalising);

    CommandCatalogue &m_catalogue;
    QPointer<ToastHost> m_toasts;
    PagedList *m_list = nullptr;
    QLabel *m_errorLabel = nullptr;
    QLabel *m_hint = nullptr;
    QWidget *m_panel = nullptr;
    QLabel *m_title = nullptr;
    Badge *m_badge = nullptr;
    QLabel *m_info = nullptr;
    QPushButton *m_itemButton = nullptr;
    QPushButton *m_finaliseButton = nullptr;
    QPushButton *m_undoButton = nullptr;
    QWidget *m_addPanel = nullptr;
    QWidget *m_chosen = nullptr;
    QLabel *m_productName = nullptr;
    SearchPicker *m_picker = nullptr;
    QLineEdit *m_quantity = nullptr;
    QLineEdit *m_lot = nullptr;
    QPushButton *m_addButton = nullptr;
    PagedList *m_items = nullptr;
    LoadSlot *m_itemsSlot = nullptr;
    QPointer<NewDocumentDialog> m_newDialog;

    QJsonArray m_locations;
    QJsonObject m_selected;
    qint64 m_product = 0;
    QString m_error;
    bool m_busy = false;
};

} // namespace orvala::inventory

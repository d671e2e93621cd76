#pragma once

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QWidget>

class QFrame;
class QLabel;
class QPushButton;

namespace orvala {
class AmountField;
class CommandCatalogue;
class LookupSelect;
class PagedList;
} // namespace orvala

namespace orvala::inventory {

// The prices of one product in the editor's "Preços" tab: the default price
// and one per price table, and the form that adds or changes one, with the
// net cost and sale price recomputed as the operator types.
class ProductPricesPanel : public QWidget
{
    Q_OBJECT
public:
    ProductPricesPanel(CommandCatalogue &catalogue, qint64 product, QWidget *parent = nullptr);

    // The price tables offered (`cod`, `nome`).
    void setTables(const QJsonArray &tables);
    void reload();
    // Opens the form for a new price, or for `row` of the list.
    void openNew();
    void openEdit(const QJsonObject &row);
    void closeForm();
    void save();
    void remove(const QJsonObject &row);

    bool isFormOpen() const;
    // The form's values as they would be sent (before the save's checks).
    QJsonObject formValues() const;
    QString errorText() const;
    QString formTitle() const;
    // The choices of the table select: 0 for the default price.
    QList<qint64> offeredTables() const;
    PagedList *list() const { return m_list; }
    AmountField *field(const QString &key) const { return m_fields.value(key); }
    LookupSelect *tableSelect() const { return m_table; }

private:
    void recalculate();
    void setFormError(const QString &text);
    void refreshChoices(qint64 formTable);
    bool hasDefault() const;

    CommandCatalogue &m_catalogue;
    qint64 m_product = 0;
    QJsonArray m_tables;
    PagedList *m_list = nullptr;
    QLabel *m_error = nullptr;
    QPushButton *m_add = nullptr;
    QFrame *m_form = nullptr;
    QLabel *m_formTitle = nullptr;
    QLabel *m_formError = nullptr;
    LookupSelect *m_table = nullptr;
    QHash<QString, AmountField *> m_fields;
    QPushButton *m_save = nullptr;
    QPushButton *m_cancel = nullptr;
    qint64 m_editing = 0; // the price's `cod` while one is edited
    bool m_saving = false;
};

} // namespace orvala::inventory

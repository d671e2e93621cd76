#pragma once

#include "ui/shell/widgets/formdialog.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTimer;

namespace orvala {
class AmountField;
class LookupSelect;
class QuickList;
class ToastHost;
} // namespace orvala

namespace orvala::inventory {

class ProductPricesPanel;
class ProductStockPanel;

// The product editor over the products list: a new product (cod 0) or the
// record `cod`, in the tabs "Geral", "Preços", "Fiscal", "Controle", "Foto"
// and "Estoque". Saving sends the whole form; after a success the save
// stays off and the editor closes a moment later, telling the list.
class ProductEditor : public FormDialog
{
    Q_OBJECT
public:
    enum Tab { Geral, Precos, Fiscal, Controle, Foto, Estoque };

    static constexpr int kCloseDelayMs = 800;
    // Tests shorten it (a negative value restores it).
    static void setCloseDelayForTesting(int ms);

    ProductEditor(CommandCatalogue &catalogue, qint64 cod, QWidget *parent = nullptr);

    qint64 productCode() const { return m_cod; }
    bool isNew() const { return m_cod == 0; }
    // The form as it would be sent.
    QJsonObject record() const;
    void setRecord(const QJsonObject &record);
    QString successText() const;
    QTabWidget *tabs() const { return m_tabs; }
    ProductStockPanel *stockPanel() const { return m_stock; }
    ProductPricesPanel *pricesPanel() const { return m_prices; }
    QuickList *quickList(const QString &key) const { return m_quickLists.value(key); }

    void save();
    // Prepares the photo in `path` off the UI thread, then keeps it (and,
    // for an existing product, sends it at once).
    void choosePhotoFile(const QString &path);
    void removePhoto();
    bool isPreparingPhoto() const { return m_preparing; }

Q_SIGNALS:
    // The product was saved: the list reloads.
    void saved();

private:
    QWidget *buildGeneralTab();
    QWidget *buildPricesTab();
    QWidget *buildFiscalTab();
    QWidget *buildControlTab();
    QWidget *buildPhotoTab();
    QWidget *buildStockTab();
    QLineEdit *textField(const QString &key, const QString &placeholder, const char *name);
    AmountField *numberField(const QString &key, const char *name);
    QCheckBox *flagField(const QString &key, const QString &label, const char *name);
    LookupSelect *keyField(const QString &key, const QString &noneLabel, const char *name);
    QWidget *withQuickList(LookupSelect *select, const QString &key, const QString &title);
    void loadLists();
    void setSuccess(const QString &text);
    void showPhoto();
    void savePhoto(qint64 cod, const QString &img, bool report);

    CommandCatalogue &m_catalogue;
    qint64 m_cod = 0;
    QJsonObject m_record;
    QTabWidget *m_tabs = nullptr;
    QLabel *m_name = nullptr;
    QLabel *m_success = nullptr;
    QHash<QString, QLineEdit *> m_texts;
    QHash<QString, AmountField *> m_numbers;
    QHash<QString, QCheckBox *> m_flags;
    QHash<QString, LookupSelect *> m_keys;
    QHash<QString, QuickList *> m_quickLists;
    QComboBox *m_type = nullptr;
    QPlainTextEdit *m_obs = nullptr;
    QCheckBox *m_active = nullptr;
    QCheckBox *m_shared = nullptr;
    QCheckBox *m_negative = nullptr;
    QLabel *m_photo = nullptr;
    QPushButton *m_choosePhoto = nullptr;
    QPushButton *m_removePhoto = nullptr;
    QString m_img;
    bool m_preparing = false;
    bool m_saved = false;
    ProductStockPanel *m_stock = nullptr;
    ProductPricesPanel *m_prices = nullptr;
    QJsonArray m_priceTables;
};

} // namespace orvala::inventory

#pragma once

#include "ui/shell/widgets/loadsequence.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QWidget>

class QGridLayout;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTabBar;

namespace orvala {
class CommandCatalogue;
class FormDialog;
class PagedList;
class ToastHost;
} // namespace orvala

namespace orvala::sales {

// "Caixa de Vendas": the registers as cards (open, close, force-close), the
// history of their sessions, and the registers' own records.
class CashRegistersView : public QWidget
{
    Q_OBJECT
public:
    enum Tab { Caixas, Historico, Cadastro };

    CashRegistersView(CommandCatalogue &catalogue, ToastHost *toasts, QWidget *parent = nullptr);

    void showTab(int tab);
    void reloadRegisters();
    void reloadHistory();

    // What the view holds (for the cards, the tables and tests).
    const QJsonArray &registers() const { return m_registers; }
    const QJsonArray &sessions() const { return m_sessions; }
    QString errorText() const { return m_error; }
    bool isLoadingRegisters() const { return m_registerWaits > 0; }
    bool isLoadingHistory() const;
    FormDialog *openDialog() const;
    PagedList *history() const { return m_history; }
    PagedList *records() const { return m_records; }

    // The flows of a card, as its buttons start them.
    void openRegister(const QJsonObject &cashRegister);
    void closeRegister(const QJsonObject &cashRegister);
    void editRegister(const QJsonObject &cashRegister); // empty: a new one
    void deleteRegister(const QJsonObject &cashRegister);
    void showHistoryOf(const QJsonObject &cashRegister);

private:
    QWidget *buildCardsPage();
    QWidget *buildHistoryPage();
    QWidget *buildRecordsPage();
    void refresh();
    void rebuildCards();
    QWidget *card(const QJsonObject &cashRegister);
    void showCloseDialog(const QJsonObject &cashRegister);
    QJsonObject openSessionOf(const QJsonObject &cashRegister) const;
    void setSessions(const QJsonArray &sessions);
    void showDialog(FormDialog *dialog);
    void toast(const QString &text);

    CommandCatalogue &m_catalogue;
    QPointer<ToastHost> m_toasts;

    QTabBar *m_tabs = nullptr;
    QPushButton *m_refresh = nullptr;
    QLabel *m_errorLabel = nullptr;
    QStackedWidget *m_pages = nullptr;

    QWidget *m_cardsHost = nullptr;
    QGridLayout *m_cards = nullptr;

    PagedList *m_history = nullptr;
    PagedList *m_records = nullptr;

    QJsonArray m_registers;
    QJsonArray m_sessions;
    QString m_error;
    bool m_registersLoaded = false;
    int m_registerWaits = 0;
    bool m_fetchingOpen = false;
    LoadSequence m_registerLoads;
    LoadSequence m_sessionLoads;
    QPointer<FormDialog> m_dialog;
};

} // namespace orvala::sales

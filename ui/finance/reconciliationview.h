#pragma once

// "Conciliação Bancária": a bank statement file (OFX or CSV) read on a worker
// thread, compared by the server with the postings of the chosen account, and
// shown in three groups: pairs ready to be reconciled, bank lines the books
// lack (imported one by one or all at once) and postings the bank does not
// show. Every action is followed by a new comparison. A result belongs to the
// account it was compared with: choosing another account drops it, so that
// nothing compared with one account is imported into another.

#include "ui/services/commandcatalogue.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;
class QStackedWidget;

namespace orvala {
class FileDropZone;
class LoadSlot;
class PagedList;
class StatCard;
class ToastHost;
} // namespace orvala

namespace orvala::finance {

class ReconciliationView : public QWidget
{
    Q_OBJECT
public:
    enum class Group { Matches, Bank, Books };
    static constexpr qint64 kMaxFileBytes = 50LL * 1024 * 1024;

    ReconciliationView(CommandCatalogue &catalogue, QPointer<ToastHost> toasts, QWidget *parent = nullptr);

    // What a file drop or the chooser does, with the file's bytes.
    void readFile(const QString &fileName, const QByteArray &bytes);
    void compare();
    void importAll();
    void importOne(const QJsonObject &transaction);
    void reconcileAll();
    void setGroup(Group group);

    Group group() const { return m_group; }
    bool isBusy() const;
    bool isReading() const { return m_reading; }
    QString errorText() const { return m_error; }
    QString infoText() const { return m_info; }
    const QJsonArray &transactions() const { return m_transactions; }
    const QJsonObject &result() const { return m_result; }
    qint64 resultAccount() const { return m_resultAccount; }

    FileDropZone *dropZone() const { return m_drop; }
    QComboBox *accountBox() const { return m_account; }
    QComboBox *historyBox() const { return m_history; }
    QPushButton *compareButton() const { return m_compare; }
    StatCard *groupCard(Group group) const;
    PagedList *groupList(Group group) const;
    QPushButton *importAllButton() const;
    QPushButton *reconcileAllButton() const;

    // "{n} transação(ões) lidas ({dtstart} a {dtend}) — formato: {FORMAT}".
    static QString readInfo(const QJsonObject &statement);
    // "{m} match(es) automático(s) · {b} só no banco · {s} só no sistema".
    static QString compareInfo(const QJsonObject &resumo);

private:
    void runCompare();
    void import(const QJsonArray &lines);
    void clearResult();
    void refresh();
    void setError(const QString &text);
    void setInfo(const QString &text);
    qint64 chosenAccount() const;

    CommandCatalogue &m_catalogue;
    QPointer<ToastHost> m_toasts;
    FileDropZone *m_drop = nullptr;
    QLabel *m_infoLabel = nullptr;
    QLabel *m_errorLabel = nullptr;
    QComboBox *m_account = nullptr;
    QComboBox *m_history = nullptr;
    QPushButton *m_compare = nullptr;
    QWidget *m_groups = nullptr;
    QList<StatCard *> m_cards;
    PagedList *m_lists[3] = {};
    QStackedWidget *m_stack = nullptr;
    LoadSlot *m_accountsSlot = nullptr;
    LoadSlot *m_historiesSlot = nullptr;
    LoadSlot *m_compareSlot = nullptr;
    LoadSlot *m_importSlot = nullptr;
    LoadSlot *m_reconcileSlot = nullptr;
    quint64 m_readTicket = 0;
    bool m_reading = false;
    QJsonArray m_transactions;
    QJsonObject m_result;
    qint64 m_resultAccount = 0;
    Group m_group = Group::Matches;
    QString m_error;
    QString m_info;
};

} // namespace orvala::finance

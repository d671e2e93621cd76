#pragma once

#include "ui/shell/widgets/formdialog.h"

#include <QJsonObject>

class QLineEdit;

namespace orvala {
class AmountField;
}

namespace orvala::sales {

// "Abrir Caixa": the operator's own password and the optional starting
// amounts. A refusal that names a session still open on the register offers
// to force-close it; after a successful force-close the opening is sent
// again with the same password and amounts.
class CashOpenDialog : public FormDialog
{
    Q_OBJECT
public:
    CashOpenDialog(CommandCatalogue &catalogue, const QJsonObject &cashRegister, QWidget *parent);

    QLineEdit *password() const { return m_password; }
    AmountField *cash() const { return m_cash; }
    AmountField *credit() const { return m_credit; }
    AmountField *debit() const { return m_debit; }

Q_SIGNALS:
    void opened();

private:
    void submitOpening();
    void sendOpening();
    void askForceClose();

    CommandCatalogue &m_catalogue;
    QJsonObject m_register;
    QLineEdit *m_password = nullptr;
    AmountField *m_cash = nullptr;
    AmountField *m_credit = nullptr;
    AmountField *m_debit = nullptr;
    // The session the server reported open on this register.
    qint64 m_openSession = 0;
    QString m_openSince;
    bool m_hasOpenSession = false;
};

} // namespace orvala::sales

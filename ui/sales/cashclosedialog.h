#pragma once

#include "ui/shell/widgets/formdialog.h"

#include <QJsonObject>

namespace orvala {
class AmountField;
}

namespace orvala::sales {

// "Fechar Caixa": the open session's figures and the amount counted in the
// drawer, confirmed before it is sent.
class CashCloseDialog : public FormDialog
{
    Q_OBJECT
public:
    CashCloseDialog(CommandCatalogue &catalogue, const QJsonObject &session, QWidget *parent);

    // A session stood in for a register reported open whose session is not
    // in the list: its code, the register, no figures.
    static QJsonObject assumedSession(const QJsonObject &cashRegister);

    AmountField *amount() const { return m_amount; }

Q_SIGNALS:
    void closed();

private:
    CommandCatalogue &m_catalogue;
    QJsonObject m_session;
    AmountField *m_amount = nullptr;
};

} // namespace orvala::sales

#pragma once

#include "ui/shell/widgets/formdialog.h"

#include <QJsonObject>

class QCheckBox;
class QLineEdit;

namespace orvala::sales {

// "Novo Caixa" / "Editar — {nome}": name, opening and closing hours, and
// per-user access control.
class CashRegisterDialog : public FormDialog
{
    Q_OBJECT
public:
    // An empty `cashRegister` makes a new one.
    CashRegisterDialog(CommandCatalogue &catalogue, const QJsonObject &cashRegister, QWidget *parent);

    // The first HH:MM in a text ("08:00:00" → "08:00"); empty when none.
    static QString timeOf(const QString &text);

    QLineEdit *name() const { return m_name; }
    QLineEdit *opening() const { return m_opening; }
    QLineEdit *closing() const { return m_closing; }
    QCheckBox *perUser() const { return m_perUser; }

Q_SIGNALS:
    void saved();

private:
    void save();

    CommandCatalogue &m_catalogue;
    QJsonObject m_register;
    bool m_new = true;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_opening = nullptr;
    QLineEdit *m_closing = nullptr;
    QCheckBox *m_perUser = nullptr;
};

} // namespace orvala::sales

#pragma once

// "Novo Lançamento" / "Editar Lançamento": a posting on a cash or bank
// account with its type ("Entrada (+)" / "Saída (−)") and status ("Pendente"
// / "Conciliado") toggles, party, date, value, account, form, history,
// document and complement. Checks in order, then `extrato.novo` or
// `extrato.alterar`. An edited posting starts "Conciliado" only when it is;
// saving a trashed one restores it.

#include "ui/shell/widgets/formdialog.h"

#include <QJsonArray>
#include <QJsonObject>

class QLineEdit;
class QPushButton;

namespace orvala {
class DateField;
class LookupSelect;
} // namespace orvala

namespace orvala::finance {

class PartyField;

class PostingEditor : public FormDialog
{
    Q_OBJECT
public:
    // An empty `row` makes a new posting.
    PostingEditor(CommandCatalogue &catalogue, const QJsonObject &row, const QJsonArray &accounts, QWidget *parent);

    QJsonObject record() const;

Q_SIGNALS:
    void saved();

private:
    void save();
    void setType(const QString &type);
    void setStatus(const QString &status);

    CommandCatalogue &m_catalogue;
    QJsonObject m_row;
    bool m_new = true;
    QString m_type;
    QString m_status;
    QPushButton *m_inflow = nullptr;
    QPushButton *m_outflow = nullptr;
    QPushButton *m_pending = nullptr;
    QPushButton *m_reconciled = nullptr;
    PartyField *m_party = nullptr;
    DateField *m_date = nullptr;
    QLineEdit *m_value = nullptr;
    LookupSelect *m_account = nullptr;
    LookupSelect *m_form = nullptr;
    LookupSelect *m_history = nullptr;
    QLineEdit *m_document = nullptr;
    QLineEdit *m_complement = nullptr;
};

} // namespace orvala::finance

#pragma once

// "Nova Conta — Receber" / "Editar Conta — Pagar": a title with its party,
// dates, instalment value and count (new titles only, 1 to 60, with the note
// of what will be generated), history, payment form, account, document and
// complement. Checks in order, then `previsao.novo` or `previsao.alterar`.

#include "ui/shell/widgets/formdialog.h"

#include <QJsonArray>
#include <QJsonObject>

class QLabel;
class QLineEdit;
class QPushButton;

namespace orvala {
class DateField;
class LookupSelect;
} // namespace orvala

namespace orvala::finance {

class PartyField;

class TitleEditor : public FormDialog
{
    Q_OBJECT
public:
    // An empty `row` makes a new title of `side` ("C" or "D").
    TitleEditor(CommandCatalogue &catalogue, const QString &side, const QJsonObject &row, const QJsonArray &accounts,
                QWidget *parent);

    // The request as it would be sent now.
    QJsonObject record() const;
    // The note under the instalments (empty when none is shown).
    QString note() const;

Q_SIGNALS:
    void saved();

private:
    void save();
    void setSide(const QString &side);
    void refreshNote();

    CommandCatalogue &m_catalogue;
    QJsonObject m_row;
    bool m_new = true;
    QString m_side;
    QPushButton *m_receive = nullptr;
    QPushButton *m_pay = nullptr;
    PartyField *m_party = nullptr;
    DateField *m_issued = nullptr;
    DateField *m_due = nullptr;
    QLineEdit *m_value = nullptr;
    QLineEdit *m_instalments = nullptr;
    QLabel *m_note = nullptr;
    LookupSelect *m_history = nullptr;
    LookupSelect *m_form = nullptr;
    LookupSelect *m_account = nullptr;
    QLineEdit *m_document = nullptr;
    QLineEdit *m_complement = nullptr;
};

} // namespace orvala::finance

#pragma once

// "Baixa — Contas a Receber" / "Baixa — Contas a Pagar": the settlement date,
// a box that adds postings (type, date, value, account, history, form,
// complement, observation; checked in that order), the postings with their
// remove buttons, the tiles "Total Títulos", "Lançado", "Restante" and
// "Crédito", and "Confirmar Baixa", which sends `previsao.baixar`.

#include "ui/shell/widgets/formdialog.h"

#include <QJsonArray>
#include <QStringList>

class QComboBox;
class QLabel;
class QLineEdit;
class QTableView;

namespace orvala {
class DateField;
class JsonTableModel;
class LookupSelect;
class StatCard;
} // namespace orvala

namespace orvala::finance {

class SettlementDialog : public FormDialog
{
    Q_OBJECT
public:
    SettlementDialog(CommandCatalogue &catalogue, const QString &side, const QStringList &ids, double total,
                     const QJsonArray &accounts, QWidget *parent);

    // Checks the box and appends its posting; false (with the box's message)
    // when a check fails.
    bool addPosting();
    void removePosting(int key);
    // The postings added so far (each with its local `key` and names).
    const QJsonArray &postings() const { return m_postings; }
    double launched() const;
    double remaining() const;
    double credit() const;
    QString boxMessage() const;
    // The request as it would be sent now.
    QJsonObject request() const;

    // The postings added so far go with the draft.
    QJsonObject draftState() const override;
    void restoreDraft(const QJsonObject &state) override;

Q_SIGNALS:
    // The settlement was recorded; `message` is the server's (it names an excess).
    void settled(const QString &message);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void confirm();
    void refresh();

    CommandCatalogue &m_catalogue;
    QString m_side;
    QStringList m_ids;
    double m_total = 0;
    int m_nextKey = 1;
    QJsonArray m_postings;
    DateField *m_date = nullptr;
    QLabel *m_boxMessage = nullptr;
    QComboBox *m_type = nullptr;
    DateField *m_postingDate = nullptr;
    QLineEdit *m_value = nullptr;
    LookupSelect *m_account = nullptr;
    LookupSelect *m_history = nullptr;
    LookupSelect *m_form = nullptr;
    QLineEdit *m_complement = nullptr;
    QLineEdit *m_note = nullptr;
    JsonTableModel *m_model = nullptr;
    QTableView *m_table = nullptr;
    StatCard *m_totalCard = nullptr;
    StatCard *m_launchedCard = nullptr;
    StatCard *m_remainingCard = nullptr;
    StatCard *m_creditCard = nullptr;
};

} // namespace orvala::finance

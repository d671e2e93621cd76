#pragma once

// The current balance of each cash or bank account as a row of chips under
// a title: the name and the amount in BRL, green when ≥ 0; a chip with a
// negative balance is tinted red.

#include <QFrame>
#include <QJsonArray>

class QHBoxLayout;
class QLabel;

namespace orvala::finance {

class AccountChips : public QFrame
{
    Q_OBJECT
public:
    explicit AccountChips(const QString &title, QWidget *parent = nullptr);

    // Rows {id, nome, saldo}; hidden when empty.
    void setAccounts(const QJsonArray &accounts);
    int count() const { return static_cast<int>(m_chips.size()); }
    // "Itaú: R$ 10,00" of chip `i`.
    QString chipText(int i) const;
    bool chipNegative(int i) const;

private:
    QLabel *m_title = nullptr;
    QHBoxLayout *m_row = nullptr;
    QList<QFrame *> m_chips;
};

} // namespace orvala::finance

#pragma once

// A field for an amount typed the Brazilian way ("1.234,56", "1.500",
// "R$ 10"), read by ptbr::readAmount.
//
// A text that is not an amount is kept exactly as typed: the field turns red
// and says why in its inline message (messageLabel(), shown from the moment
// the operator leaves the field or tries to submit) and in its tooltip, and
// amount() gives nothing, so it is never taken for 0. A FormDialog does not
// submit while one of its amount fields holds such a text (it focuses the
// field and shows the message instead). A blank field reads 0: the amounts of
// a form are optional unless the form checks them itself. Negative amounts
// are refused unless allowed.

#include <QLineEdit>
#include <QPointer>

#include <optional>

class QLabel;

namespace orvala {

class AmountField : public QLineEdit
{
    Q_OBJECT
public:
    explicit AmountField(QWidget *parent = nullptr);
    ~AmountField() override;

    // The amount typed; nothing while the text is not one.
    std::optional<double> amount() const;
    bool isAcceptable() const { return amount().has_value(); }
    // The amount typed; NaN (never 0) while the text is not one, so read it
    // only after isAcceptable().
    double value() const;
    // Shows `v` with two decimals and a comma ("1234,50"), or "0" for 0.
    void setValue(double v);

    void setAllowNegative(bool allow);
    bool allowsNegative() const { return m_allowNegative; }

    // Why the text is not an amount (Portuguese); empty when it is one.
    QString problem() const;
    // The inline message under the field: plain text in the danger tone,
    // hidden while the text is an amount, named after the field
    // ("openCashMessage"). Made on the first call, for the owner to place in
    // its layout (FormDialog::addField does); it goes with the field. A field
    // whose message is not placed still turns red and carries the reason in
    // its tooltip.
    QLabel *messageLabel();
    // Shows the reason now, as leaving the field does.
    void showProblem();

Q_SIGNALS:
    // The text became an amount, or stopped being one.
    void acceptableChanged(bool acceptable);

protected:
    void focusOutEvent(QFocusEvent *event) override;

private:
    void refresh(bool reveal);

    QPointer<QLabel> m_message;
    bool m_allowNegative = false;
    bool m_acceptable = true;
    bool m_revealed = false;
};

} // namespace orvala

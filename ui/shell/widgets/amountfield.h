#pragma once

#include <QLineEdit>

namespace orvala {

// A non-negative amount typed the pt-BR way ("1.234,56"); empty or
// unreadable text counts as 0.
class AmountField : public QLineEdit
{
    Q_OBJECT
public:
    explicit AmountField(QWidget *parent = nullptr);

    double value() const;
    // Shows `v` with two decimals and a comma ("1234,50"), or "0" for 0.
    void setValue(double v);
};

} // namespace orvala

#include "ui/shell/widgets/amountfield.h"

#include "ui/shell/widgets/formatters.h"

#include <QLocale>
#include <QRegularExpressionValidator>

namespace orvala {

AmountField::AmountField(QWidget *parent) : QLineEdit(parent)
{
    setText(QStringLiteral("0"));
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.,]*")), this));
}

double AmountField::value() const
{
    const double v = fmt::parseNumber(text()).value_or(0.0);
    return v > 0 ? v : 0.0;
}

void AmountField::setValue(double v)
{
    if (v <= 0) {
        setText(QStringLiteral("0"));
        return;
    }
    setText(QLocale(QLocale::Portuguese, QLocale::Brazil).toString(v, 'f', 2).remove(u'.'));
}

} // namespace orvala

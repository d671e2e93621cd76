#include "ui/shell/widgets/amountfield.h"

#include "ptbr/amountreader.h"
#include "ui/shell/widgets/labels.h"
#include "ui/shell/widgets/styleproperty.h"

#include <QLocale>
#include <QStyle>
#include <QValidator>

#include <limits>

namespace orvala {

namespace {

const QString kNegative = QStringLiteral("O valor não pode ser negativo.");

// Why `text` is not an amount the field takes; empty when it is one.
QString problemOf(const QString &text, bool allowNegative)
{
    if (text.trimmed().isEmpty())
        return {};
    const ptbr::AmountReading r = ptbr::readAmount(text);
    if (!r.ok())
        return r.error;
    return *r.value < 0 && !allowNegative ? kNegative : QString();
}

// Never refuses a keystroke (the text stays as typed); a text that is not an
// amount is only "intermediate", so that the field has no acceptable input
// and Enter does not accept it.
class AmountValidator : public QValidator
{
public:
    explicit AmountValidator(AmountField *field) : QValidator(field), m_field(field) {}

    State validate(QString &input, int &) const override
    {
        return problemOf(input, m_field->allowsNegative()).isEmpty() ? Acceptable : Intermediate;
    }

private:
    AmountField *m_field;
};

} // namespace

AmountField::AmountField(QWidget *parent) : QLineEdit(parent)
{
    setText(QStringLiteral("0"));
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setValidator(new AmountValidator(this));
    connect(this, &QLineEdit::textChanged, this, [this] { refresh(false); });
}

AmountField::~AmountField()
{
    delete m_message; // placed in the owner's layout, it goes with the field
}

std::optional<double> AmountField::amount() const
{
    if (!problem().isEmpty())
        return std::nullopt;
    return text().trimmed().isEmpty() ? 0.0 : *ptbr::readAmount(text()).value;
}

double AmountField::value() const
{
    return amount().value_or(std::numeric_limits<double>::quiet_NaN());
}

void AmountField::setValue(double v)
{
    if (v == 0) {
        setText(QStringLiteral("0"));
        return;
    }
    setText(QLocale(QLocale::Portuguese, QLocale::Brazil).toString(v, 'f', 2).remove(u'.'));
}

void AmountField::setAllowNegative(bool allow)
{
    m_allowNegative = allow;
    refresh(false);
}

QString AmountField::problem() const
{
    return problemOf(text(), m_allowNegative);
}

QLabel *AmountField::messageLabel()
{
    if (!m_message) {
        m_message = plainLabel({}, parentWidget(),
                               objectName().isEmpty() ? QStringLiteral("amountFieldMessage")
                                                      : objectName() + QStringLiteral("Message"));
        m_message->setProperty("tone", QStringLiteral("danger"));
        m_message->setProperty("textSize", QStringLiteral("small"));
        m_message->setWordWrap(true);
        connect(this, &QObject::objectNameChanged, m_message,
                [label = m_message](const QString &name) { label->setObjectName(name + QStringLiteral("Message")); });
        refresh(false);
    }
    return m_message;
}

void AmountField::showProblem()
{
    refresh(true);
}

void AmountField::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    refresh(true);
}

void AmountField::refresh(bool reveal)
{
    const QString why = problem();
    const bool acceptable = why.isEmpty();
    // A reason appears once the operator is done with the field (or the form
    // asks); while it is shown it follows the typing, and it goes as soon as
    // the text is an amount.
    m_revealed = !acceptable && (m_revealed || reveal);
    const bool invalid = m_revealed;
    setStyleProperty(this, "invalid", invalid);
    setToolTip(invalid ? why : QString());
    if (m_message) {
        m_message->setText(invalid ? why : QString());
        m_message->setVisible(invalid);
    }
    if (acceptable != m_acceptable) {
        m_acceptable = acceptable;
        Q_EMIT acceptableChanged(acceptable);
    }
}

} // namespace orvala

/*
 * A QDateEdit that uses its minimum date, 1900-01-01, to mean "empty". At that date the
 * special-value text "—" is shown and iso() returns an empty string; setIso and clearDate write
 * that date for empty or unreadable input.
 */
#include "ui/shell/widgets/datefield.h"

namespace orvala {

namespace {
const QDate kEmpty(1900, 1, 1);
}

DateField::DateField(QWidget *parent) : QDateEdit(parent)
{
    setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    setCalendarPopup(true);
    setMinimumDate(kEmpty);
    setSpecialValueText(QStringLiteral("—"));
    setDate(kEmpty);
    // isoChanged fires on every date change, clearing included, in which case it carries an empty
    // string.
    connect(this, &QDateEdit::dateChanged, this, [this] { Q_EMIT isoChanged(iso()); });
}

QString DateField::iso() const
{
    return isEmpty() ? QString() : date().toString(Qt::ISODate);
}

void DateField::setIso(const QString &iso)
{
    // Only the first ten characters are read, so a date-time text gives its date part.
    const QDate d = QDate::fromString(iso.left(10), Qt::ISODate);
    // Any date at or before the empty date is treated as empty.
    setDate(d.isValid() && d > kEmpty ? d : kEmpty);
}

bool DateField::isEmpty() const
{
    return date() <= kEmpty;
}

void DateField::clearDate()
{
    setDate(kEmpty);
}

} // namespace orvala

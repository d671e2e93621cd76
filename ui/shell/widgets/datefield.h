#pragma once

#include <QDateEdit>

namespace orvala {

// A date field shown dd/mm/yyyy that can also be empty (shown "—"); it reads
// and writes yyyy-mm-dd, the empty text when empty.
class DateField : public QDateEdit
{
    Q_OBJECT
public:
    explicit DateField(QWidget *parent = nullptr);

    QString iso() const;
    // yyyy-mm-dd; an empty or unreadable text empties the field.
    void setIso(const QString &iso);
    bool isEmpty() const;
    void clearDate();

Q_SIGNALS:
    void isoChanged(const QString &iso);
};

} // namespace orvala

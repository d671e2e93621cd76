#pragma once

// A titled group of label/value pairs in a detail dialog ("Emitente",
// "CNPJ", "Protocolo"…), laid out in columns. Values are plain text; an
// empty value shows "—".

#include "ui/shell/widgets/tone.h"

#include <QFrame>

class QGridLayout;
class QLabel;

namespace orvala {

class DetailSection : public QFrame
{
    Q_OBJECT
public:
    explicit DetailSection(const QString &title, int columns = 2, QWidget *parent = nullptr);

    // Replaces the pairs.
    void setPairs(const QList<std::pair<QString, QString>> &pairs);
    void addPair(const QString &label, const QString &value);
    // Shows the value beside `label` in `tone`, in bold (a highlighted total).
    void setValueTone(const QString &label, Tone tone);
    void clear();

    // The value shown beside `label` (empty when there is no such pair).
    QString value(const QString &label) const;
    int pairCount() const { return static_cast<int>(m_values.size()); }

private:
    QLabel *m_title = nullptr;
    QGridLayout *m_grid = nullptr;
    int m_columns = 2;
    QList<std::pair<QLabel *, QLabel *>> m_values;
};

} // namespace orvala

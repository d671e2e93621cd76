#pragma once

// "Favorecido": the party kind ("Cliente", "Fornecedor", "Funcionário"), its
// code (empty while 0; text that is not a whole number counts as 0) and a
// free name.

#include <QWidget>

class QComboBox;
class QLineEdit;

namespace orvala::finance {

class PartyField : public QWidget
{
    Q_OBJECT
public:
    PartyField(const QString &namePlaceholder, QWidget *parent = nullptr);

    void setValues(const QString &kind, qint64 code, const QString &name);
    QString kind() const;
    qint64 code() const;
    QString name() const;

    QComboBox *kindBox() const { return m_kind; }
    QLineEdit *codeEdit() const { return m_code; }
    QLineEdit *nameEdit() const { return m_name; }

private:
    QComboBox *m_kind = nullptr;
    QLineEdit *m_code = nullptr;
    QLineEdit *m_name = nullptr;
};

} // namespace orvala::finance

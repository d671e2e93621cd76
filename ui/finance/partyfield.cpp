/*
 * Builds a one-row editor made of a kind combo box, a code edit and a name edit. setValues loads
 * all three and the getters read them back. The combo holds each kind's code as item data, so
 * kind() returns "C", "F" or "L" rather than the label.
 */
#include "ui/finance/partyfield.h"

#include "ui/finance/financetexts.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>

namespace orvala::finance {

PartyField::PartyField(const QString &namePlaceholder, QWidget *parent) : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    m_kind = new QComboBox(this);
    m_kind->setObjectName(QStringLiteral("partyKind"));
    for (const auto &[value, label] : partyKinds())
        m_kind->addItem(label, value);
    m_code = new QLineEdit(this);
    m_code->setObjectName(QStringLiteral("partyCode"));
    m_code->setPlaceholderText(QStringLiteral("Cód."));
    m_code->setMaximumWidth(90);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("partyName"));
    m_name->setPlaceholderText(namePlaceholder);
    row->addWidget(m_kind);
    row->addWidget(m_code);
    row->addWidget(m_name, 1);
}

void PartyField::setValues(const QString &kind, qint64 code, const QString &name)
{
    const int index = m_kind->findData(kind);
    // An unknown or empty kind falls back to the first entry, "Cliente".
    m_kind->setCurrentIndex(index >= 0 ? index : 0);
    m_code->setText(code > 0 ? QString::number(code) : QString());
    m_name->setText(name);
}

QString PartyField::kind() const
{
    return m_kind->currentData().toString();
}

qint64 PartyField::code() const
{
    // Negative or non-numeric codes come back as 0, so "-5" and "12a" both give 0.
    return std::max<qint64>(0, typedInteger(m_code->text(), 0));
}

QString PartyField::name() const
{
    return m_name->text();
}

} // namespace orvala::finance

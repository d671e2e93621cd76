#include "ui/shell/widgets/formdialog.h"

#include "ui/shell/widgets/amountfield.h"
#include "ui/shell/widgets/badge.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvala {

FormDialog::FormDialog(const QString &title, const QString &subtitle, const QString &submitText, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("formDialog"));
    setWindowTitle(title);
    setModal(true);
    setMinimumWidth(420);

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(10);
    auto *heading = plainLabel(title, this, QStringLiteral("dialogTitle"));
    heading->setProperty("textSize", QStringLiteral("subtitle"));
    layout->addWidget(heading);
    if (!subtitle.isEmpty()) {
        auto *sub = plainLabel(subtitle, this, QStringLiteral("dialogSubtitle"));
        sub->setProperty("tone", QStringLiteral("secondary"));
        layout->addWidget(sub);
    }

    m_body = new QVBoxLayout;
    m_body->setSpacing(8);
    layout->addLayout(m_body);

    m_errorBox = new QFrame(this);
    m_errorBox->setObjectName(QStringLiteral("dialogErrorBox"));
    m_errorBox->setProperty("role", QStringLiteral("error"));
    auto *errorLayout = new QVBoxLayout(m_errorBox);
    errorLayout->setContentsMargins(8, 6, 8, 6);
    m_errorLabel = plainLabel({}, m_errorBox, QStringLiteral("dialogError"));
    m_errorLabel->setProperty("tone", QStringLiteral("danger"));
    m_errorLabel->setWordWrap(true);
    errorLayout->addWidget(m_errorLabel);
    m_errorAction = new QPushButton(m_errorBox);
    m_errorAction->setObjectName(QStringLiteral("dialogErrorAction"));
    m_errorAction->setProperty("variant", QStringLiteral("danger"));
    m_errorAction->hide();
    errorLayout->addWidget(m_errorAction);
    connect(m_errorAction, &QPushButton::clicked, this, [this] {
        if (!m_busy && m_errorActionFn)
            m_errorActionFn();
    });
    m_errorBox->hide();
    layout->addWidget(m_errorBox);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_cancel = new QPushButton(QStringLiteral("Cancelar"), this);
    m_cancel->setObjectName(QStringLiteral("dialogCancel"));
    m_cancel->setAutoDefault(false);
    m_submit = new QPushButton(submitText, this);
    m_submit->setObjectName(QStringLiteral("dialogSubmit"));
    m_submit->setProperty("variant", QStringLiteral("primary"));
    m_submit->setDefault(true);
    m_idleText = submitText;
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_submit);
    layout->addLayout(buttons);

    connect(m_cancel, &QPushButton::clicked, this, &FormDialog::reject);
    connect(m_submit, &QPushButton::clicked, this, [this] {
        if (!m_busy && !m_loadFailed && amountsAreReadable())
            Q_EMIT submitted();
    });
}

void FormDialog::addField(const QString &caption, QWidget *field)
{
    if (!caption.isEmpty()) {
        auto *label = plainLabel(caption, this);
        label->setProperty("tone", QStringLiteral("secondary"));
        label->setBuddy(field);
        m_body->addWidget(label);
    }
    m_body->addWidget(field);
    if (auto *amount = qobject_cast<AmountField *>(field))
        m_body->addWidget(amount->messageLabel());
}

bool FormDialog::amountsAreReadable()
{
    for (AmountField *field : findChildren<AmountField *>()) {
        if (field->isEnabled() && !field->isAcceptable()) {
            field->showProblem();
            field->setFocus();
            return false;
        }
    }
    return true;
}

void FormDialog::addSection(const QString &heading)
{
    auto *label = plainLabel(heading, this);
    label->setProperty("textSize", QStringLiteral("small"));
    label->setProperty("tone", QStringLiteral("muted"));
    m_body->addWidget(label);
}

void FormDialog::setError(const QString &text)
{
    m_errorLabel->setText(text);
    m_errorBox->setVisible(!text.isEmpty());
    if (text.isEmpty())
        setErrorAction({}, {});
}

QString FormDialog::errorText() const
{
    return m_errorLabel->text();
}

void FormDialog::setErrorAction(const QString &text, std::function<void()> action)
{
    m_errorActionFn = std::move(action);
    m_errorAction->setText(text);
    m_errorAction->setVisible(!text.isEmpty());
}

void FormDialog::setLoadFailed(const QString &error)
{
    m_loadFailed = true;
    setError(error);
    updateButtons();
}

void FormDialog::setBusy(bool busy, const QString &busyText, QPushButton *button)
{
    if (busy) {
        m_busyButton = button ? button : m_submit;
        if (m_busyButton == m_submit)
            m_idleText = m_submit->text();
        m_busyButton->setProperty("idleText", m_busyButton->text());
        if (!busyText.isEmpty())
            m_busyButton->setText(busyText);
    } else if (m_busyButton) {
        m_busyButton->setText(m_busyButton->property("idleText").toString());
        m_busyButton = nullptr;
    }
    m_busy = busy;
    updateButtons();
}

void FormDialog::updateButtons()
{
    m_submit->setEnabled(!m_busy && !m_loadFailed);
    m_cancel->setEnabled(!m_busy);
    m_errorAction->setEnabled(!m_busy);
}

void FormDialog::reject()
{
    if (m_busy)
        return; // the answer decides what happens next
    QDialog::reject();
}

} // namespace orvala

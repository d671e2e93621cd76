/*
 * Shows a yes/no message box and returns at once. The box is opened with open(), not exec(), so it
 * is window-modal without blocking. The callback runs later, from the buttonClicked connection,
 * and only for the "Sim" button.
 */
#include "ui/shell/widgets/confirmation.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>

namespace orvala {

void Confirmation::ask(QWidget *parent, const QString &text, std::function<void()> onYes)
{
    auto *box = new QMessageBox(parent);
    box->setObjectName(QStringLiteral("confirmDialog"));
    // The box deletes itself once closed, so each call leaves no dialog object behind.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowTitle(QStringLiteral("Confirmação"));
    box->setIcon(QMessageBox::Question);
    // Plain text, so any markup in the question is shown literally.
    box->setTextFormat(Qt::PlainText);
    box->setText(text);
    QPushButton *yes = box->addButton(QStringLiteral("Sim"), QMessageBox::YesRole);
    QPushButton *no = box->addButton(QStringLiteral("Não"), QMessageBox::NoRole);
    yes->setObjectName(QStringLiteral("confirmYes"));
    no->setObjectName(QStringLiteral("confirmNo"));
    // "Não" is the default button, so pressing Enter does not confirm the irreversible action.
    box->setDefaultButton(no);
    // `parent` is the connection's context: if it is destroyed before the answer, the lambda is
    // disconnected and onYes is not run.
    QObject::connect(box, &QMessageBox::buttonClicked, parent,
                     [box, yes, onYes = std::move(onYes)](QAbstractButton *clicked) {
                         // Once answered, the box no longer carries the name "confirmDialog".
                         box->setObjectName(QStringLiteral("confirmDialogAnswered"));
                         // An empty std::function is allowed and simply does nothing on "Sim".
                         if (clicked == yes && onYes)
                             onYes();
                     });
    box->open();
}

} // namespace orvala

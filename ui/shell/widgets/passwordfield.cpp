/*
 * Extends a line edit with a trailing eye action that switches between hidden and plain echo. The
 * echo mode itself is the reveal state, and setRevealed keeps the icon, the tooltip and
 * revealedChanged in step with it.
 */
#include "ui/shell/widgets/passwordfield.h"

#include "ui/shell/theme/icons.h"

#include <QAction>

namespace orvala {

namespace {
const QColor kToggleColour(0x98, 0x98, 0xb8);
}

PasswordField::PasswordField(QWidget *parent) : QLineEdit(parent)
{
    setEchoMode(QLineEdit::Password);
    setPlaceholderText(QStringLiteral("••••••••"));
    m_toggle = addAction(icons::icon(QStringLiteral("eye"), kToggleColour, 16), QLineEdit::TrailingPosition);
    m_toggle->setObjectName(QStringLiteral("revealToggle"));
    connect(m_toggle, &QAction::triggered, this, [this] { setRevealed(!isRevealed()); });
    setRevealed(false);
}

void PasswordField::setRevealed(bool revealed)
{
    // This is read before setEchoMode, because isRevealed looks at the echo mode that the next
    // line overwrites.
    const bool changed = revealed != isRevealed();
    setEchoMode(revealed ? QLineEdit::Normal : QLineEdit::Password);
    m_toggle->setIcon(icons::icon(revealed ? QStringLiteral("eye-off") : QStringLiteral("eye"), kToggleColour, 16));
    m_toggle->setToolTip(revealed ? QStringLiteral("Ocultar senha") : QStringLiteral("Mostrar senha"));
    if (changed)
        Q_EMIT revealedChanged(revealed);
}

} // namespace orvala

/*
 * Builds a centred placeholder: a vertical layout with stretch above and below holds an optional
 * icon box, a fixed title and the caller's label.
 */
#include "ui/shell/frame/placeholderview.h"

#include "ui/shell/theme/icons.h"

#include <QLabel>
#include <QVBoxLayout>

namespace orvala {

PlaceholderView::PlaceholderView(const QString &label, const QString &icon, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("placeholderView"));
    auto *layout = new QVBoxLayout(this);
    layout->addStretch();
    // An empty icon name skips the box entirely, so the title sits directly under the top stretch.
    if (!icon.isEmpty()) {
        auto *box = new QLabel(this);
        box->setObjectName(QStringLiteral("placeholderIcon"));
        box->setProperty("role", QStringLiteral("card"));
        box->setFixedSize(64, 64);
        box->setAlignment(Qt::AlignCenter);
        // The icon is tinted with the palette's placeholder-text colour at 28 pixels inside the
        // 64-pixel box.
        box->setPixmap(icons::pixmap(icon, palette().color(QPalette::PlaceholderText), 28));
        layout->addWidget(box, 0, Qt::AlignHCenter);
    }
    auto *title = new QLabel(QStringLiteral("Em desenvolvimento"), this);
    title->setObjectName(QStringLiteral("placeholderTitle"));
    title->setProperty("textSize", QStringLiteral("subtitle"));
    title->setTextFormat(Qt::PlainText);
    layout->addWidget(title, 0, Qt::AlignHCenter);
    auto *caption = new QLabel(label, this);
    caption->setObjectName(QStringLiteral("placeholderLabel"));
    caption->setProperty("tone", QStringLiteral("muted"));
    // Plain text keeps a label containing markup characters from being rendered as rich text.
    caption->setTextFormat(Qt::PlainText);
    layout->addWidget(caption, 0, Qt::AlignHCenter);
    layout->addStretch();
}

} // namespace orvala

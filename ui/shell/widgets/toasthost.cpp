/*
 * Shows stacked toast notifications in a narrow host widget pinned near the top right of its
 * parent. Each show() call builds a toast as a child of the host, with one dismiss step shared by
 * its close button and a one-shot timer. relayout() stacks the visible children in creation order,
 * oldest at the top, sizes the host to exactly their height and hides it when none is left. It
 * runs after each toast is added or dismissed and, through the event filter on the parent,
 * whenever the parent is resized or shown; texts() reads the same children back.
 */
#include "ui/shell/widgets/toasthost.h"

#include "ui/shell/theme/icons.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace orvala {

namespace {

// Every toast is fixed to this width, and relayout gives the host the same width.
constexpr int kWidth = 360;
constexpr int kMargin = 16;
// The toasts start under the views' headers (about 50 pixels high), so that
// none covers a header button.
constexpr int kTop = 64;
constexpr int kSpacing = 8;

struct KindStyle
{
    const char *name;
    const char *accent;
    const char *symbol;
};

KindStyle styleOf(ToastHost::Kind kind)
{
    switch (kind) {
    case ToastHost::Kind::Success:
        return {"success", "#10b981", "✓"};
    case ToastHost::Kind::Error:
        return {"error", "#ef4444", "✕"};
    case ToastHost::Kind::Warning:
        return {"warning", "#f59e0b", "!"};
    }
    // Reached only with a value outside the enum, which gets the success look.
    return {"success", "#10b981", "✓"};
}

} // namespace

ToastHost::ToastHost(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("toastHost"));
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    setAttribute(Qt::WA_NoSystemBackground);
    // The parent must not be null: it is used here and relayout reads its width. Watching it lets
    // the host follow the parent's size.
    parent->installEventFilter(this);
    // With no toasts yet this leaves the host hidden with zero height.
    relayout();
}

void ToastHost::success(const QString &text, int durationMs)
{
    show(Kind::Success, text, durationMs);
}
void ToastHost::error(const QString &text, int durationMs)
{
    show(Kind::Error, text, durationMs);
}
void ToastHost::warning(const QString &text, int durationMs)
{
    show(Kind::Warning, text, durationMs);
}

void ToastHost::show(Kind kind, const QString &text, int durationMs)
{
    const KindStyle style = styleOf(kind);
    // Toasts keep a dark look on every theme; the variant shows in the edge
    // colour and the symbol.
    auto *toast = new QWidget(this);
    // The name, such as toast_error, is the id selector in the sheet below, so the frame style
    // applies to the toast itself and not to its label and button.
    toast->setObjectName(u"toast_" + QLatin1StringView(style.name));
    // A plain QWidget does not paint its style sheet background without this attribute.
    toast->setAttribute(Qt::WA_StyledBackground);
    toast->setFixedWidth(kWidth);
    toast->setStyleSheet(
        QStringLiteral("#%1 { background: #1e1e28; border: 1px solid #2a2a38; border-left: 4px solid %2;"
                       " border-radius: 8px; } QLabel { color: #f0f0ff; }")
            .arg(toast->objectName(), QLatin1StringView(style.accent)));
    auto *row = new QHBoxLayout(toast);
    row->setContentsMargins(12, 10, 8, 10);
    auto *symbol = new QLabel(QString::fromUtf8(style.symbol), toast);
    symbol->setStyleSheet(QStringLiteral("color: %1; font-weight: 700;").arg(QLatin1StringView(style.accent)));
    row->addWidget(symbol, 0, Qt::AlignTop);
    auto *label = new QLabel(text, toast);
    label->setObjectName(QStringLiteral("toastText"));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    row->addWidget(label, 1);
    auto *close = new QPushButton(toast);
    close->setObjectName(QStringLiteral("toastClose"));
    close->setToolTip(QStringLiteral("Fechar"));
    close->setFlat(true);
    close->setFixedSize(22, 22);
    close->setIcon(icons::icon(QStringLiteral("x"), QColor(0x98, 0x98, 0xb8), 14));
    close->setIconSize(QSize(14, 14));
    close->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; padding: 0; }"
                                        " QPushButton:hover { background: #2a2a38; border-radius: 4px; }"));
    row->addWidget(close, 0, Qt::AlignTop);

    // The guard turns null once the toast is deleted, so a dismiss that runs after the toast is
    // gone does nothing.
    QPointer<QWidget> guard(toast);
    auto dismiss = [this, guard] {
        if (guard) {
            // Hiding first drops the toast from relayout and texts at once, before deleteLater
            // actually deletes it.
            guard->hide();
            guard->deleteLater();
            // Queued with the host as context, not the toast, so it still runs after the toast has
            // been deleted.
            QTimer::singleShot(0, this, &ToastHost::relayout);
        }
    };
    connect(close, &QPushButton::clicked, this, dismiss);
    // With the toast as context, this timer is dropped if the close button removes the toast
    // first.
    QTimer::singleShot(durationMs, toast, dismiss);
    toast->show();
    relayout();
    // Keeps the host above sibling widgets of the parent.
    raise();
}

// A toast counts while it is not hidden itself: the host is hidden until its
// first toast arrives, so asking whether a toast is visible would keep it
// hidden for ever.
QStringList ToastHost::texts() const
{
    QStringList out;
    for (QObject *child : children()) {
        auto *toast = qobject_cast<QWidget *>(child);
        if (toast && !toast->isHidden()) {
            if (auto *label = toast->findChild<QLabel *>(QStringLiteral("toastText")))
                out << label->text();
        }
    }
    return out;
}

bool ToastHost::eventFilter(QObject *watched, QEvent *event)
{
    // Only the parent's resize and show restack the toasts; the event is passed on, not consumed.
    if (watched == parent() && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        relayout();
    return QWidget::eventFilter(watched, event);
}

void ToastHost::relayout()
{
    auto *host = parentWidget();
    // y stays kMargin ahead of the next toast's top. Example: toasts 50 and 70 high go to 0 and
    // 58, and height ends at 136, which includes one trailing kSpacing.
    int y = kMargin;
    int height = 0;
    QList<QWidget *> toasts;
    for (QObject *child : children()) {
        auto *toast = qobject_cast<QWidget *>(child);
        if (toast && !toast->isHidden())
            toasts << toast;
    }
    for (QWidget *toast : toasts) {
        toast->adjustSize();
        toast->move(0, y - kMargin);
        y += toast->height() + kSpacing;
        height = y - kMargin;
    }
    // The host is only as large as its toasts, so the rest of the window
    // stays clickable.
    setGeometry(host->width() - kWidth - kMargin, kTop, kWidth, qMax(0, height));
    // With no toasts the host is hidden, so it covers nothing.
    setVisible(!toasts.isEmpty());
    raise();
}

} // namespace orvala

#pragma once

#include <QPointer>
#include <QWidget>

class QTimer;

namespace orvala {

namespace theme {
class ThemeManager;
}

// Toast notifications at the top right of the window: success, error and
// warning, each with a close button, each closing by itself after a while.
// The host lies over its parent (the main window's central area) and lets
// clicks through everywhere but on the toasts.
class ToastHost : public QWidget
{
    Q_OBJECT
public:
    enum class Kind { Success, Error, Warning };
    static constexpr int kDefaultDurationMs = 4000;

    explicit ToastHost(QWidget *parent);

    void success(const QString &text, int durationMs = kDefaultDurationMs);
    void error(const QString &text, int durationMs = kDefaultDurationMs);
    void warning(const QString &text, int durationMs = kDefaultDurationMs);
    void show(Kind kind, const QString &text, int durationMs = kDefaultDurationMs);

    // The texts on screen, oldest first (for tests and diagnostics).
    QStringList texts() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void relayout();
};

} // namespace orvala

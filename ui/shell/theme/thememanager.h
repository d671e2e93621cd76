#pragma once

#include "ui/shell/theme/theme.h"

#include <QObject>

namespace orvala::theme {

// Applies a theme to the whole application (palette and style sheet) and
// tells the widgets that paint themselves when it changes.
class ThemeManager : public QObject
{
    Q_OBJECT
public:
    explicit ThemeManager(QObject *parent = nullptr);

    const Theme &current() const { return m_theme; }
    // Applies the theme of that name (`dark` when empty or unknown).
    void apply(const QString &name);

Q_SIGNALS:
    void themeChanged(const orvala::theme::Theme &theme);

private:
    Theme m_theme;
};

} // namespace orvala::theme

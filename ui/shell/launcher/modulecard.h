#pragma once

#include "ui/shell/launcher/launcherfigures.h"

#include <QFrame>

class QLabel;
class QPushButton;

namespace orvala::theme {
class Theme;
class ThemeManager;
} // namespace orvala::theme

namespace orvala {
class ElidedLabel;
}

namespace orvala::launcher {

class Sparkline;

// One module on the launcher: icon, name, description, two figures with
// their deltas, the small chart and "Abrir {name}". A click anywhere on the
// card asks to enter the module.
class ModuleCard : public QFrame
{
    Q_OBJECT
public:
    ModuleCard(const ModuleCardData &data, theme::ThemeManager &themes, QWidget *parent = nullptr);

    void setData(const ModuleCardData &data);
    // Placeholders in place of the figures and the chart.
    void setLoading(bool loading);
    bool isLoading() const { return m_loading; }
    const ModuleCardData &data() const { return m_data; }

Q_SIGNALS:
    void activated(const QString &moduleId);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    struct FigureLabels
    {
        ElidedLabel *label = nullptr;
        ElidedLabel *value = nullptr;
        QLabel *delta = nullptr;
    };

    FigureLabels buildFigure(const char *prefix);
    void showFigure(const FigureLabels &labels, const Figure &figure);
    void applyColours(const theme::Theme &theme);

    ModuleCardData m_data;
    theme::ThemeManager &m_themes;
    bool m_loading = false;
    QLabel *m_icon = nullptr;
    QLabel *m_name = nullptr;
    QLabel *m_description = nullptr;
    FigureLabels m_first;
    FigureLabels m_second;
    Sparkline *m_chart = nullptr;
    QPushButton *m_open = nullptr;
};

} // namespace orvala::launcher

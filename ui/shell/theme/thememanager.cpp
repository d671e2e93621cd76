#include "ui/shell/theme/thememanager.h"

#include <QApplication>

namespace orvala::theme {

ThemeManager::ThemeManager(QObject *parent) : QObject(parent), m_theme(Theme::named(QString())) {}

void ThemeManager::apply(const QString &name)
{
    m_theme = Theme::named(name);
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance())) {
        // The same palette or style sheet set again would polish every
        // widget again for nothing (the client applies its saved theme over
        // the one it starts with, mostly the same).
        const QPalette palette = m_theme.palette();
        if (QApplication::palette() != palette)
            QApplication::setPalette(palette);
        const QString sheet = m_theme.styleSheet();
        if (app->styleSheet() != sheet)
            app->setStyleSheet(sheet);
    }
    Q_EMIT themeChanged(m_theme);
}

} // namespace orvala::theme

#include "ui/shell/theme/thememanager.h"

#include <QApplication>

namespace orvala::theme {

ThemeManager::ThemeManager(QObject *parent) : QObject(parent), m_theme(Theme::named(QString())) {}

void ThemeManager::apply(const QString &name)
{
    m_theme = Theme::named(name);
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance())) {
        QApplication::setPalette(m_theme.palette());
        app->setStyleSheet(m_theme.styleSheet());
    }
    Q_EMIT themeChanged(m_theme);
}

} // namespace orvala::theme

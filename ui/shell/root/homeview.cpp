/*
 * Builds the home screen once from the shell context: a header with the title, the signed-in
 * user's name, and the diagnostics and logout buttons, then a three-column grid of module cards.
 * The buttons only emit signals; entering a module, showing the logs and logging out are left to
 * whoever connects to them.
 */
#include "homeview.h"

#include "appstore.h"
#include "theme/icons.h"
#include "theme/thememanager.h"

#include <QGridLayout>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvala {

HomeView::HomeView(const ShellContext &context, const QList<ModuleDescriptor> &modules, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("homeView"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 24, 32, 24);
    auto *header = new QHBoxLayout;
    auto *title = new QLabel(QStringLiteral("Central de Módulos"), this);
    title->setObjectName(QStringLiteral("homeTitle"));
    title->setProperty("textSize", QStringLiteral("title"));
    header->addWidget(title, 1);
    // The name is empty when the stored user object has no "nome" text, and it is shown as plain
    // text so it is never read as markup.
    auto *user = new QLabel(context.store.usuario().toObject().value(QStringLiteral("nome")).toString(), this);
    user->setObjectName(QStringLiteral("homeUser"));
    user->setTextFormat(Qt::PlainText);
    user->setProperty("tone", QStringLiteral("secondary"));
    header->addWidget(user);
    auto *diagnostics = new QPushButton(QStringLiteral("Diagnóstico"), this);
    diagnostics->setObjectName(QStringLiteral("homeDiagnosticsButton"));
    connect(diagnostics, &QPushButton::clicked, this, &HomeView::logsRequested);
    header->addWidget(diagnostics);
    auto *logout = new QPushButton(QStringLiteral("Sair"), this);
    logout->setObjectName(QStringLiteral("homeLogoutButton"));
    logout->setToolTip(QStringLiteral("Sair"));
    connect(logout, &QPushButton::clicked, this, &HomeView::logoutRequested);
    header->addWidget(logout);
    layout->addLayout(header);

    auto *grid = new QGridLayout;
    const theme::Theme &t = context.themes.current();
    for (int i = 0; i < modules.size(); ++i) {
        const ModuleDescriptor &m = modules.at(i);
        auto *card = new QPushButton(m.name, this);
        card->setObjectName(u"moduleCard_" + m.id);
        // The icon is tinted with the current theme's shade of the module's accent, at 28 px.
        card->setIcon(icons::icon(m.icon, t.shade(m.accent), 28));
        card->setIconSize(QSize(28, 28));
        card->setMinimumHeight(96);
        // The id is copied so the click handler does not refer to the descriptor in the list
        // passed in.
        const QString id = m.id;
        connect(card, &QPushButton::clicked, this, [this, id] { Q_EMIT moduleRequested(id); });
        // Three cards per row: the fifth module (i = 4) lands on row 1, column 1.
        grid->addWidget(card, i / 3, i % 3);
    }
    layout->addLayout(grid);
    layout->addStretch(1);
}

} // namespace orvala

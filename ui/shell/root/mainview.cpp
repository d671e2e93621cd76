#include "ui/shell/root/mainview.h"

#include "ui/services/appstore.h"
#include "ui/services/sessionmanager.h"
#include "ui/shell/frame/moduleframe.h"
#include "ui/shell/launcher/modulelauncher.h"

#include <QJsonObject>
#include <QStackedLayout>

namespace orvala {

MainView::MainView(const ShellContext &context, QList<ModuleDescriptor> modules, QWidget *parent)
    : QWidget(parent), m_ctx(context), m_modules(std::move(modules))
{
    setObjectName(QStringLiteral("mainView"));
    m_stack = new QStackedLayout(this);
    showHome();
}

void MainView::showHome()
{
    auto *home = new ModuleLauncher(m_ctx.catalogue, m_ctx.store, m_ctx.themes, this);
    connect(home, &ModuleLauncher::moduleRequested, this, &MainView::enterModule);
    connect(home, &ModuleLauncher::logsRequested, this, &MainView::logsRequested);
    connect(home, &ModuleLauncher::logoutRequested, this, &MainView::logout);
    if (m_page)
        m_page->deleteLater();
    m_stack->addWidget(home);
    m_stack->setCurrentWidget(home);
    m_page = home;
    m_location = QStringLiteral("home");
}

void MainView::enterModule(const QString &moduleId)
{
    for (const ModuleDescriptor &module : std::as_const(m_modules)) {
        if (module.id != moduleId)
            continue;
        const QJsonObject empresa = m_ctx.store.empresa().toObject();
        const QString company = ModuleFrame::companyLabel(empresa.value(QStringLiteral("fantazia")).toString(),
                                                          empresa.value(QStringLiteral("nome")).toString());
        const QString user = m_ctx.store.usuario().toObject().value(QStringLiteral("nome")).toString();
        auto *frame = new ModuleFrame(module, company, user, m_ctx.themes, this);
        connect(frame, &ModuleFrame::homeRequested, this, &MainView::showHome);
        connect(frame, &ModuleFrame::logoutRequested, this, &MainView::logout);
        if (m_page)
            m_page->deleteLater();
        m_stack->addWidget(frame);
        m_stack->setCurrentWidget(frame);
        m_page = frame;
        m_location = moduleId;
        return;
    }
}

void MainView::logout()
{
    m_ctx.session.disconnect();
    m_ctx.store.logout();
}

} // namespace orvala

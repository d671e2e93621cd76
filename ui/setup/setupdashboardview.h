#pragma once

// "Painel de Setup": the signed-in company and user with the client's
// version, the state of each module, shortcut tiles to other items of the
// Setup menu, and a banner saying whether the company's A1 certificate is
// installed (shown once the server has answered).

#include "ui/shell/frame/modulecontext.h"

#include <QWidget>

namespace orvala {
class Callout;
}

namespace orvala::setup {

class SetupDashboardView : public QWidget
{
    Q_OBJECT
public:
    explicit SetupDashboardView(const ModuleContext &context, QWidget *parent = nullptr);

    Callout *certificateBanner() const { return m_banner; }

Q_SIGNALS:
    // A tile asks the module frame to open another item of the menu.
    void openItemRequested(const QString &itemId);

private:
    QWidget *buildInformation(const ModuleContext &context);
    QWidget *buildModuleStates();
    QWidget *buildShortcuts(const ModuleContext &context);
    void showCertificate(bool installed);

    Callout *m_banner = nullptr;
};

} // namespace orvala::setup

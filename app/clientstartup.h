#pragma once

// The desktop client as it starts: the server session and the native log,
// the client log, the catalogue, the saved state, the themes and the main
// window, wired once for the whole process. The saved state is read before
// anything is shown, and the window is shown only once it holds the root
// view, so that its first frame is the login view and never an empty window.

#include "app/mainwindow.h"
#include "core/bridge/nativebridge.h"
#include "ui/services/appstore.h"
#include "ui/services/clientlog.h"
#include "ui/services/commandcatalogue.h"
#include "ui/services/sessionmanager.h"
#include "ui/shell/theme/thememanager.h"

#include <QString>

#include <functional>

namespace orvala {

class SecretStore;
class ToastHost;

class ClientStartup
{
public:
    ClientStartup(const QString &dataDir, SecretStore &secrets);
    ClientStartup(const ClientStartup &) = delete;
    ClientStartup &operator=(const ClientStartup &) = delete;

    // Reads the saved state, then shows the window maximized with the root
    // view in it and calls `shown`.
    void start(std::function<void()> shown = {});

    MainWindow &window() { return m_window; }

private:
    QString m_dataDir;
    NativeBridge m_bridge;
    ClientLog m_clientLog;
    SessionManager m_session{m_bridge, m_clientLog};
    CommandCatalogue m_catalogue{m_session};
    AppStore m_store;
    theme::ThemeManager m_themes;
    MainWindow m_window;
    ToastHost *m_toasts = nullptr;
};

} // namespace orvala

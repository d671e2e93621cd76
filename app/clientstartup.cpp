/*
 * Builds the client's parts in the constructor. In start, it waits for the saved state to be
 * restored, then builds the root view, puts it in the window and shows the window. After that,
 * each message from the restore becomes a warning toast.
 */
#include "app/clientstartup.h"

#include "app/allmodules.h"
#include "ui/services/whenready.h"
#include "ui/shell/root/rootview.h"
#include "ui/shell/shellcontext.h"
#include "ui/shell/widgets/toasthost.h"

#include <QDir>

namespace orvala {

ClientStartup::ClientStartup(const QString &dataDir, SecretStore &secrets)
    : m_dataDir(dataDir), m_store(secrets, QDir(dataDir).filePath(AppStore::fileName()))
{
    // The toast host is a child of the window, which owns it.
    m_toasts = new ToastHost(&m_window);
    m_themes.apply(QString());
}

void ClientStartup::start(std::function<void()> shown)
{
    // A session is never restored, so every start shows the login view.
    whenReady(&m_window, m_store.restore(), [this, shown = std::move(shown)](const QStringList &messages) {
        const ShellContext context{m_bridge, m_clientLog, m_session, m_catalogue, m_store, m_themes, m_toasts};
        const auto modules = allModules({m_catalogue, m_toasts, m_store, m_themes});
        auto *root = new RootView(context, modules, m_dataDir, &m_window);
        m_window.setCentralWidget(root);
        // The root view was added as a child of the window after the toast host, so it stacks
        // above it; raising the host keeps toasts visible over the new view.
        m_toasts->raise();
        m_window.showMaximized();
        if (shown)
            shown();
        for (const QString &message : messages)
            m_toasts->warning(message, 8000);
    });
}

} // namespace orvala

#pragma once

#include "ui/shell/frame/moduledescriptor.h"
#include "ui/shell/shellcontext.h"

#include <QPointer>
#include <QWidget>

class QFrame;
class QLabel;
class QPushButton;
class QStackedLayout;

namespace orvala {
class EnvironmentBand;

class DraftStore;
class ReloginDialog;

// Decides which of the four top-level views is on screen (login, main,
// connections, logs), runs the interface's start-up steps, lays the
// connection banner over the window and handles an expired session: with a
// form open, the password is asked over it (the form stays as typed);
// otherwise the login view comes back. It owns the drafts of the forms under
// it (DraftStore in the data folder).
class RootView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kExpiredToastMs = 8000;

    RootView(const ShellContext &context, QList<ModuleDescriptor> modules, QString dataDir, QWidget *parent = nullptr);

    // The view chosen for the screen: "login", "main", "connections" or
    // "logs". A newly chosen view (currentView() from the start) is built at
    // once and put on screen on the next turn of the event loop.
    QString shownView() const { return m_shown; }
    QWidget *currentView() const { return m_view; }
    // The connection banner's text, and its "Reconectar agora" button, shown
    // while the link is lost and no attempt is under way.
    QLabel *banner() const { return m_banner; }
    QPushButton *reconnectButton() const { return m_reconnect; }
    // The band shown over every screen while the session is in homologation.
    EnvironmentBand *environmentBand() const { return m_environmentBand; }
    DraftStore *drafts() const { return m_drafts; }

    // Joins the data folder and the log file's name.
    static QString logFilePath(const QString &dataDir);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void startUp();
    void select(const QString &view);
    void update();
    void updateBanner();
    void updateEnvironment();
    void onSessionExpired();
    void returnToLogin();
    void updateDraftScope();
    QWidget *makeView(const QString &id);
    // Puts `view` on screen and lets the one it replaces go.
    void display(QWidget *view);

    ShellContext m_ctx;
    QList<ModuleDescriptor> m_modules;
    QString m_dataDir;
    QString m_selected;
    QString m_shown;
    QStackedLayout *m_stack = nullptr;
    QPointer<QWidget> m_view;
    QFrame *m_bannerFrame = nullptr;
    QLabel *m_banner = nullptr;
    QPushButton *m_reconnect = nullptr;
    EnvironmentBand *m_environmentBand = nullptr;
    DraftStore *m_drafts = nullptr;
    QPointer<ReloginDialog> m_relogin;
};

} // namespace orvala

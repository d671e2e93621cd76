#pragma once

#include "ui/shell/launcher/launcherfigures.h"

#include <QList>
#include <QWidget>

class QFrame;
class QGridLayout;
class QLabel;
class QPushButton;
class QTimer;
class QVBoxLayout;

namespace orvala {

class AppStore;
class ElidedLabel;
class CommandCatalogue;

namespace theme {
class Theme;
class ThemeManager;
} // namespace theme

namespace launcher {
class ModuleCard;
}

// The home of the main view: greeting, one card per module with two live
// figures and a small chart, the system alerts and a short financial
// summary. Loads when first shown and on its refresh button; every command
// failure counts as zero, without a message.
class ModuleLauncher : public QWidget
{
    Q_OBJECT
public:
    // One step of the refresh button's turn while loading.
    static constexpr int kSpinIntervalMs = 80;

    ModuleLauncher(CommandCatalogue &catalogue, AppStore &store, theme::ThemeManager &themes,
                   QWidget *parent = nullptr);

    // Sends the ten commands again; answers of an earlier load still under
    // way are dropped when they come.
    void refresh();
    bool isLoading() const { return m_loading; }
    // How far the refresh button's arrows have turned (0 at rest).
    int refreshAngle() const { return m_spinAngle; }
    const launcher::Figures &figures() const { return m_figures; }
    // The "Diagnóstico" button, shown unless the host has no log viewer.
    void setDiagnosticsVisible(bool visible);

Q_SIGNALS:
    void moduleRequested(const QString &moduleId);
    void logsRequested();
    void logoutRequested();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildHeader();
    QWidget *buildBanner();
    QWidget *buildPanels();
    void updateSession();
    void setLoading(bool loading);
    void apply(const launcher::Figures &figures);
    void showAlerts();
    void showSummary();
    void applyColours(const theme::Theme &theme);
    void showRefreshIcon();

    CommandCatalogue &m_catalogue;
    AppStore &m_store;
    theme::ThemeManager &m_themes;

    quint64 m_generation = 0;
    int m_pending = 0;
    launcher::Answers m_answers;
    bool m_loading = false;
    bool m_shownOnce = false;
    launcher::Figures m_figures;

    ElidedLabel *m_company = nullptr;
    QLabel *m_greeting = nullptr;
    QLabel *m_date = nullptr;
    QPushButton *m_refresh = nullptr;
    QTimer *m_spin = nullptr;
    int m_spinAngle = 0;
    QPushButton *m_bell = nullptr;
    QLabel *m_bellDot = nullptr;
    QPushButton *m_diagnostics = nullptr;
    QLabel *m_userInitial = nullptr;
    ElidedLabel *m_userLogin = nullptr;
    QPushButton *m_logout = nullptr;
    QLabel *m_sync = nullptr;
    QLabel *m_serverDot = nullptr;
    ElidedLabel *m_bannerCompany = nullptr;
    QList<launcher::ModuleCard *> m_cards;
    QVBoxLayout *m_alerts = nullptr;
    QVBoxLayout *m_summary = nullptr;
    QList<QFrame *> m_alertPlaceholders;
    QList<QFrame *> m_summaryPlaceholders;
    QList<QWidget *> m_alertRows;
    QList<QWidget *> m_summaryRows;
};

} // namespace orvala

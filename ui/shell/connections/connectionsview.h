#pragma once

#include "ui/services/connectionprofile.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QListWidget;
class QPushButton;

namespace orvala {

class AppStore;
class CommandCatalogue;
class ProfileForm;
class SessionManager;
class ThemeCards;
class ToastHost;

namespace theme {
class Theme;
class ThemeManager;
} // namespace theme

// "Configurar Conexões": the list of connection profiles and a form to
// create, edit, test, delete and mark them as default; a test of the fiscal
// service through the application server; the choice of colour theme.
//
// The form is a working copy: nothing reaches the store before "Salvar",
// and leaving unsaved changes for another profile asks first.
class ConnectionsView : public QWidget
{
    Q_OBJECT

public:
    // Asks a yes/no question; true for yes.
    using Confirm = std::function<bool(const QString &question)>;

    ConnectionsView(AppStore &store, SessionManager &session, CommandCatalogue &catalogue, ToastHost *toasts,
                    theme::ThemeManager &themes, QWidget *parent = nullptr);

    // Replaces the yes/no dialog (tests answer the questions themselves).
    void setConfirm(Confirm confirm) { m_confirm = std::move(confirm); }

    QString selectedId() const { return m_selectedId; }
    bool isNewProfile() const { return m_isNew; }
    bool hasUnsavedChanges() const { return m_dirty; }
    const ConnectionProfile &form() const;

    // The operator's actions, as the buttons and the list trigger them.
    void selectProfile(const QString &id);
    void newProfile();
    void save();
    void testConnection();
    void testFiscalService();
    void makeDefault();
    void deleteSelected();

Q_SIGNALS:
    void backRequested();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildHeader();
    QWidget *buildList();
    QWidget *buildEditor();
    void loadProfile(const ConnectionProfile &profile, const QString &id, bool isNew);
    bool confirmLeavingChanges();
    void reloadList();
    void updateTitleAndButtons();
    void updateSessionState();
    void setTestRunning(bool running);
    void showTestResult(bool ok, const QString &text);
    void clearTestResult();
    void passwordNotSaved(const QString &profileId, const QString &message);
    // Shows why the store's last write failed; false when it succeeded.
    bool reportStoreFailure();
    void applyColours(const theme::Theme &theme);
    void toastError(const QString &text);
    void toastSuccess(const QString &text);

    AppStore &m_store;
    SessionManager &m_session;
    CommandCatalogue &m_catalogue;
    QPointer<ToastHost> m_toasts;
    theme::ThemeManager &m_themes;
    Confirm m_confirm;

    QString m_selectedId;
    bool m_isNew = false;
    bool m_dirty = false;
    bool m_testRunning = false;
    bool m_testOk = false;
    bool m_fiscalRunning = false;

    QLabel *m_countLabel = nullptr;
    QListWidget *m_list = nullptr;
    QWidget *m_emptyList = nullptr;
    QLabel *m_formTitle = nullptr;
    ProfileForm *m_form = nullptr;
    ThemeCards *m_themeCards = nullptr;
    QLabel *m_testResult = nullptr;
    QPushButton *m_testButton = nullptr;
    QPushButton *m_defaultButton = nullptr;
    QPushButton *m_deleteButton = nullptr;
    QPushButton *m_saveButton = nullptr;
};

} // namespace orvala

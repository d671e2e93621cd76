#pragma once

// "Certificado Digital": whether the company's A1 certificate is installed
// and how long it stays valid; installing a new one (the file and its
// password go to the server in one command and are kept nowhere here);
// removing it; and a quick test of the tax authority's service with it.

#include "ui/setup/servicecheck.h"
#include "ui/shell/frame/modulecontext.h"

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace orvala {
class Callout;
class FileDropZone;
class LoadSlot;
class PasswordField;
} // namespace orvala

namespace orvala::setup {

class CertificateView : public QWidget
{
    Q_OBJECT
public:
    explicit CertificateView(const ModuleContext &context, QWidget *parent = nullptr);

    // The certificate as `certificado.info` last told it.
    struct Info
    {
        bool installed = false;
        QString holder;
        QString cnpj;
        int sizeKb = 0;
        QString validade;
        QString installedAt;
    };
    static Info infoFrom(const QJsonObject &data);

    const Info &info() const { return m_info; }
    ServiceCheck &check() { return *m_check; }
    // The built-in address of the fiscal service when the default profile
    // names none.
    static QString defaultFiscalUrl();
    // How long the copy button shows its tick.
    static constexpr int kCopiedTickMs = 1500;
    // The largest file the server takes.
    static constexpr qint64 kMaxFileBytes = 256 * 1024;

    // Starts the save after its checks (what the button and Enter do).
    void save();
    void refresh();

private:
    QWidget *buildStatusCard();
    QWidget *buildUploadPanel();
    QWidget *buildQuickTest();
    void showInfo();
    void updateSaveButton();
    void setSaving(bool saving, const QString &progress = {});
    void send(const QString &base64, const QString &password);
    void askRemoval();
    void remove();
    void clearQuickTest();
    void showCheck(const ServiceCheckOutcome &outcome);
    void toast(bool success, const QString &text);
    QString fiscalUrl() const;

    ModuleContext m_context;
    Info m_info;
    bool m_loadedOnce = false;
    bool m_saving = false;
    bool m_removing = false;
    bool m_checkedOnce = false;
    LoadSlot *m_infoLoad = nullptr;
    ServiceCheck *m_check = nullptr;

    Callout *m_status = nullptr;
    QToolButton *m_refresh = nullptr;
    QToolButton *m_remove = nullptr;
    QWidget *m_details = nullptr;
    QLabel *m_holder = nullptr;
    QLabel *m_cnpj = nullptr;
    QToolButton *m_copy = nullptr;
    QLabel *m_size = nullptr;
    QLabel *m_validity = nullptr;
    QLabel *m_validityMark = nullptr;
    QLabel *m_installedAt = nullptr;
    QWidget *m_bar = nullptr;
    QLabel *m_barDays = nullptr;
    QProgressBar *m_barFill = nullptr;

    QLabel *m_uploadHeading = nullptr;
    FileDropZone *m_drop = nullptr;
    PasswordField *m_password = nullptr;
    PasswordField *m_confirm = nullptr;
    QLabel *m_mismatch = nullptr;
    Callout *m_replaceWarning = nullptr;
    QPushButton *m_save = nullptr;

    QPushButton *m_test = nullptr;
    QLabel *m_testHint = nullptr;
    Callout *m_testResult = nullptr;
    Callout *m_testFailure = nullptr;
};

} // namespace orvala::setup

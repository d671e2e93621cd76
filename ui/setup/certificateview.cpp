/*
 * Shows the installed digital certificate and lets the operator replace, remove and test it.
 * showInfo redraws the status callout from m_info, which the certificadoInfo load fills through
 * LoadSlot and a successful removal resets; it also sets the upload heading, the replace warning
 * and the test button. Saving base64-encodes the dropped file on a worker thread, sends it with
 * the password through certificadoSalvar and reloads on success. The quick test runs through
 * ServiceCheck, and showCheck puts its outcome in one of two callouts. Save and remove answers
 * come through whenReady, so one that arrives after the view is gone is dropped.
 */
#include "ui/setup/certificateview.h"

#include "ptbr/documents.h"
#include "ui/services/appstore.h"
#include "ui/services/commandcatalogue.h"
#include "ui/services/connectionprofile.h"
#include "ui/services/whenready.h"
#include "ui/setup/certificatevalidity.h"
#include "ui/shell/theme/icons.h"
#include "ui/shell/theme/thememanager.h"
#include "ui/shell/widgets/callout.h"
#include "ui/shell/widgets/confirmation.h"
#include "ui/shell/widgets/filedropzone.h"
#include "ui/shell/widgets/formatters.h"
#include "ui/shell/widgets/jsontext.h"
#include "ui/shell/widgets/loadslot.h"
#include "ui/shell/widgets/passwordfield.h"
#include "ui/shell/widgets/styleproperty.h"

#include <QClipboard>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace orvala::setup {

namespace {

// Every panel frame gets a QVBoxLayout here, which buildUploadPanel and buildQuickTest rely on
// when they static_cast frame->layout().
QFrame *card(QWidget *parent)
{
    auto *frame = new QFrame(parent);
    frame->setProperty("role", QStringLiteral("card"));
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(18, 14, 18, 16);
    layout->setSpacing(10);
    return frame;
}

// Plain text keeps server-supplied names and messages from being read as rich text; a tone, when
// given, is stored as the tone property, and a null tone sets none.
QLabel *label(const QString &text, QWidget *parent, const char *tone = nullptr)
{
    auto *l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    if (tone)
        l->setProperty("tone", QString::fromLatin1(tone));
    return l;
}

} // namespace

// Only a JSON true in tem_certificado counts as installed: a missing key, the string "true" or the
// number 1 all leave installed false. The size goes through fmt::number and is then truncated by
// the int cast.
CertificateView::Info CertificateView::infoFrom(const QJsonObject &data)
{
    Info info;
    const QJsonValue installed = data.value(QStringLiteral("tem_certificado"));
    info.installed = installed.isBool() && installed.toBool();
    info.holder = json::text(data.value(QStringLiteral("empresa")));
    info.cnpj = json::text(data.value(QStringLiteral("cnpj")));
    info.sizeKb = static_cast<int>(fmt::number(data.value(QStringLiteral("tamanho_kb"))));
    info.validade = json::text(data.value(QStringLiteral("validade")));
    info.installedAt = json::text(data.value(QStringLiteral("instalado_em")));
    return info;
}

// The fiscal-service URL that a default-constructed ConnectionProfile carries; fiscalUrl falls
// back to it when the stored default profile gives none.
QString CertificateView::defaultFiscalUrl()
{
    return ConnectionProfile().orvalafiscalUrl;
}

CertificateView::CertificateView(const ModuleContext &context, QWidget *parent)
    : QWidget(parent), m_context(context),
      m_infoLoad(new LoadSlot(this, QStringLiteral("Erro ao verificar certificado"))),
      m_check(new ServiceCheck(context.catalogue, this))
{
    setObjectName(QStringLiteral("certificateView"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 24);
    layout->setSpacing(16);
    auto *title = new QLabel(QStringLiteral("Certificado Digital"), this);
    title->setProperty("textSize", QStringLiteral("title"));
    layout->addWidget(title);
    // The builders create every widget that showInfo touches (m_status, m_remove, m_uploadHeading,
    // m_replaceWarning, m_test, m_testHint), so they must run before the connections below and
    // before refresh.
    layout->addWidget(buildStatusCard());
    auto *row = new QHBoxLayout;
    row->setSpacing(16);
    row->addWidget(buildUploadPanel(), 3);
    row->addWidget(buildQuickTest(), 2, Qt::AlignTop);
    layout->addLayout(row);
    auto *note = new Callout(this);
    note->setObjectName(QStringLiteral("certificateNote"));
    note->setTone(Tone::Info);
    note->setText(QStringLiteral(
        "O certificado é armazenado no PostgreSQL e carregado em memória RAM (/dev/shm) apenas durante a "
        "comunicação com a SEFAZ, sendo descartado imediatamente após. Nunca é gravado em disco no servidor de "
        "emissão."));
    layout->addWidget(note);
    layout->addStretch(1);

    // Every stateChanged of the load redraws the whole status card through showInfo.
    connect(m_infoLoad, &LoadSlot::stateChanged, this, [this] { showInfo(); });
    // Only the Failed kind gets the prefix; any other kind shows its text as it came.
    connect(m_infoLoad, &LoadSlot::failed, this, [this](const QString &error, ServerAnswer::Kind kind) {
        // A refusal keeps what was shown and says why, rather than passing
        // for "no certificate".
        toast(false,
              kind == ServerAnswer::Kind::Failed ? QStringLiteral("Erro ao verificar certificado: ") + error : error);
    });
    // showInfo is run again because it enables the test button only while no check is running.
    connect(m_check, &ServiceCheck::runningChanged, this, [this](bool running) {
        m_test->setText(running ? QStringLiteral("Verificando...") : QStringLiteral("Verificar SEFAZ"));
        showInfo();
    });
    connect(m_check, &ServiceCheck::finished, this, &CertificateView::showCheck);
    // The first load starts as soon as the view is built; until one succeeds, m_loadedOnce stays
    // false and showInfo shows the loading or error state.
    refresh();
}

QWidget *CertificateView::buildStatusCard()
{
    m_status = new Callout(this);
    m_status->setObjectName(QStringLiteral("certificateStatus"));
    // The cast relies on Callout's layout being a QVBoxLayout; its margins are set to the same
    // values card uses for the other panels.
    auto *outer = static_cast<QVBoxLayout *>(m_status->layout());
    outer->setContentsMargins(18, 14, 18, 16);
    m_status->titleLabel()->setProperty("textSize", QStringLiteral("subtitle"));

    auto *buttons = new QVBoxLayout;
    m_refresh = new QToolButton(m_status);
    m_refresh->setObjectName(QStringLiteral("certificateRefresh"));
    m_refresh->setIcon(
        icons::icon(QStringLiteral("refresh"), m_context.themes.current().color(theme::Token::TextSecondary)));
    m_refresh->setToolTip(QStringLiteral("Atualizar status"));
    m_refresh->setProperty("variant", QStringLiteral("ghost"));
    connect(m_refresh, &QToolButton::clicked, this, &CertificateView::refresh);
    m_remove = new QToolButton(m_status);
    m_remove->setObjectName(QStringLiteral("certificateRemove"));
    m_remove->setIcon(icons::icon(QStringLiteral("trash"), m_context.themes.current().color(theme::Token::Danger)));
    m_remove->setToolTip(QStringLiteral("Remover certificado"));
    m_remove->setProperty("variant", QStringLiteral("ghost"));
    connect(m_remove, &QToolButton::clicked, this, &CertificateView::askRemoval);
    buttons->addWidget(m_refresh);
    buttons->addWidget(m_remove);
    buttons->addStretch(1);

    // The title and text of the callout sit left of the buttons.
    auto *head = new QHBoxLayout;
    auto *texts = new QVBoxLayout;
    // The labels are first taken out of the callout's own layout, so each sits in one layout only
    // once they move into the text column.
    outer->removeWidget(m_status->titleLabel());
    outer->removeWidget(m_status->textLabel());
    texts->addWidget(m_status->titleLabel());
    texts->addWidget(m_status->textLabel());

    m_details = new QWidget(m_status);
    auto *form = new QFormLayout(m_details);
    form->setContentsMargins(0, 6, 0, 0);
    form->setHorizontalSpacing(14);
    m_holder = label({}, m_details);
    m_holder->setObjectName(QStringLiteral("certificateHolder"));
    m_cnpj = label({}, m_details);
    m_cnpj->setObjectName(QStringLiteral("certificateCnpj"));
    m_copy = new QToolButton(m_details);
    m_copy->setObjectName(QStringLiteral("certificateCopyCnpj"));
    m_copy->setText(QStringLiteral("Copiar"));
    m_copy->setToolTip(QStringLiteral("Copiar CNPJ"));
    m_copy->setProperty("variant", QStringLiteral("ghost"));
    // The raw m_info.cnpj is copied, not the formatted label text. A timer bound to m_copy
    // restores the label after kCopiedTickMs; each click starts its own timer, so the earliest one
    // restores it.
    connect(m_copy, &QToolButton::clicked, this, [this] {
        QGuiApplication::clipboard()->setText(m_info.cnpj);
        m_copy->setText(QStringLiteral("✓"));
        QTimer::singleShot(kCopiedTickMs, m_copy, [copy = m_copy] { copy->setText(QStringLiteral("Copiar")); });
    });
    auto *cnpjRow = new QHBoxLayout;
    cnpjRow->setContentsMargins(0, 0, 0, 0);
    cnpjRow->addWidget(m_cnpj);
    cnpjRow->addWidget(m_copy);
    cnpjRow->addStretch(1);
    m_size = label({}, m_details);
    m_size->setObjectName(QStringLiteral("certificateSize"));
    m_validity = label({}, m_details);
    m_validity->setObjectName(QStringLiteral("certificateValidity"));
    m_installedAt = label({}, m_details, "secondary");
    m_installedAt->setObjectName(QStringLiteral("certificateInstalledAt"));
    const QColor markColour = m_context.themes.current().color(theme::Token::TextSecondary);
    auto *validityRow = new QHBoxLayout;
    validityRow->setContentsMargins(0, 0, 0, 0);
    m_validityMark = new QLabel(m_details);
    m_validityMark->setPixmap(icons::pixmap(QStringLiteral("clock"), markColour, 14));
    validityRow->addWidget(m_validityMark);
    validityRow->addWidget(m_validity, 1);
    auto *installedRow = new QHBoxLayout;
    installedRow->setContentsMargins(0, 0, 0, 0);
    auto *calendar = new QLabel(m_details);
    calendar->setPixmap(icons::pixmap(QStringLiteral("calendar"), markColour, 14));
    installedRow->addWidget(calendar);
    installedRow->addWidget(m_installedAt, 1);
    // The rows are holder, CNPJ, size, validity and installation date, in that order, as indices 0
    // to 4. showInfo hides them by these indices, so the order must stay in step with it.
    form->addRow(label(QStringLiteral("Empresa:"), m_details, "secondary"), m_holder);
    form->addRow(label(QStringLiteral("CNPJ:"), m_details, "secondary"), cnpjRow);
    form->addRow(label(QStringLiteral("Tamanho:"), m_details, "secondary"), m_size);
    form->addRow(label(QStringLiteral("Validade:"), m_details, "secondary"), validityRow);
    form->addRow(installedRow);

    // The days-left bar stays hidden unless the certificate is installed and has a known day count
    // of zero or more.
    m_bar = new QWidget(m_status);
    auto *bar = new QVBoxLayout(m_bar);
    bar->setContentsMargins(0, 6, 0, 0);
    auto *captions = new QHBoxLayout;
    captions->addWidget(label(QStringLiteral("Validade"), m_bar, "secondary"));
    captions->addStretch(1);
    m_barDays = label({}, m_bar, "secondary");
    m_barDays->setObjectName(QStringLiteral("certificateDaysLeft"));
    m_barDays->setWordWrap(false);
    captions->addWidget(m_barDays);
    m_barFill = new QProgressBar(m_bar);
    m_barFill->setObjectName(QStringLiteral("certificateValidityBar"));
    // The range 0 to 100 matches the percent that validityBarPercent returns.
    m_barFill->setRange(0, 100);
    m_barFill->setTextVisible(false);
    m_barFill->setFixedHeight(8);
    bar->addLayout(captions);
    bar->addWidget(m_barFill);

    texts->addWidget(m_details);
    texts->addWidget(m_bar);
    head->addLayout(texts, 1);
    head->addLayout(buttons);
    outer->addLayout(head);
    return m_status;
}

QWidget *CertificateView::buildUploadPanel()
{
    QFrame *frame = card(this);
    frame->setObjectName(QStringLiteral("certificateUpload"));
    auto *layout = static_cast<QVBoxLayout *>(frame->layout());
    m_uploadHeading = label({}, frame);
    m_uploadHeading->setObjectName(QStringLiteral("uploadHeading"));
    m_uploadHeading->setProperty("textSize", QStringLiteral("subtitle"));
    layout->addWidget(m_uploadHeading);
    layout->addWidget(
        label(QStringLiteral("Arquivo .pfx ou .p12 (tipo A1). Armazenado de forma segura no banco de dados."), frame,
              "secondary"));

    m_drop = new FileDropZone(FileKind::certificate(), frame);
    m_drop->setObjectName(QStringLiteral("certificateDrop"));
    m_drop->setIdleText(QStringLiteral("Arraste o .pfx aqui ou clique para selecionar"));
    m_drop->setMaxBytes(kMaxFileBytes);
    // A refused file is only reported as a toast. fileReady, cleared and readingChanged all rerun
    // updateSaveButton, which enables saving only while the zone holds a file.
    connect(m_drop, &FileDropZone::refused, this, [this](const QString &reason) { toast(false, reason); });
    connect(m_drop, &FileDropZone::fileReady, this, &CertificateView::updateSaveButton);
    connect(m_drop, &FileDropZone::cleared, this, &CertificateView::updateSaveButton);
    connect(m_drop, &FileDropZone::readingChanged, this, &CertificateView::updateSaveButton);
    layout->addWidget(m_drop);

    m_password = new PasswordField(frame);
    m_password->setObjectName(QStringLiteral("certificatePassword"));
    m_password->setPlaceholderText(QStringLiteral("••••••••"));
    m_confirm = new PasswordField(frame);
    m_confirm->setObjectName(QStringLiteral("certificateConfirm"));
    m_confirm->setPlaceholderText(QStringLiteral("••••••••"));
    // One eye for both fields.
    connect(m_password, &PasswordField::revealedChanged, m_confirm, &PasswordField::setRevealed);
    connect(m_confirm, &PasswordField::revealedChanged, m_password, &PasswordField::setRevealed);
    // Each keystroke re-evaluates the save button and the mismatch hint. Enter in either field
    // goes straight to save, which repeats the checks and toasts whichever one fails.
    for (PasswordField *field : {m_password, m_confirm}) {
        connect(field, &QLineEdit::textChanged, this, &CertificateView::updateSaveButton);
        connect(field, &QLineEdit::returnPressed, this, &CertificateView::save);
    }
    layout->addWidget(label(QStringLiteral("Senha do certificado"), frame));
    layout->addWidget(m_password);
    layout->addWidget(label(QStringLiteral("Confirmar senha"), frame));
    layout->addWidget(m_confirm);
    m_mismatch = label(QStringLiteral("As senhas não conferem"), frame);
    m_mismatch->setObjectName(QStringLiteral("passwordMismatch"));
    m_mismatch->setProperty("role", QStringLiteral("fieldError"));
    m_mismatch->hide();
    layout->addWidget(m_mismatch);

    m_replaceWarning = new Callout(frame);
    m_replaceWarning->setObjectName(QStringLiteral("replaceWarning"));
    m_replaceWarning->setTone(Tone::Warning);
    m_replaceWarning->setText(QStringLiteral(
        "Um novo certificado irá substituir o atual. Verifique se a senha está correta antes de salvar."));
    layout->addWidget(m_replaceWarning);

    m_save = new QPushButton(QStringLiteral("Salvar Certificado"), frame);
    m_save->setObjectName(QStringLiteral("certificateSave"));
    m_save->setProperty("variant", QStringLiteral("primary"));
    m_save->setAutoDefault(false);
    connect(m_save, &QPushButton::clicked, this, &CertificateView::save);
    layout->addWidget(m_save);
    // Sets the button's first state; it reads m_drop, both password fields, m_mismatch and m_save,
    // all of which exist by now.
    updateSaveButton();
    return frame;
}

QWidget *CertificateView::buildQuickTest()
{
    QFrame *frame = card(this);
    frame->setObjectName(QStringLiteral("quickTestPanel"));
    auto *layout = static_cast<QVBoxLayout *>(frame->layout());
    auto *heading = label(QStringLiteral("Teste rápido"), frame);
    heading->setProperty("textSize", QStringLiteral("subtitle"));
    layout->addWidget(heading);
    layout->addWidget(label(QStringLiteral("Verifica a comunicação com a SEFAZ usando o certificado instalado."), frame,
                            "secondary"));
    m_test = new QPushButton(QStringLiteral("Verificar SEFAZ"), frame);
    m_test->setObjectName(QStringLiteral("quickTest"));
    m_test->setAutoDefault(false);
    // The previous result and failure are hidden before the check starts, and showCheck shows one
    // of them when it ends. fiscalUrl is read at each click, so a change to the default profile
    // applies to the next check.
    connect(m_test, &QPushButton::clicked, this, [this] {
        clearQuickTest();
        // With a CNPJ the server picks the state.
        m_check->start(m_info.cnpj.isEmpty() ? QStringLiteral("SP") : QString(), fiscalUrl());
    });
    layout->addWidget(m_test);
    // showInfo shows the hint only after a successful load that found no certificate, and only
    // while no load is running.
    m_testHint = label(QStringLiteral("Cadastre um certificado para testar"), frame, "muted");
    m_testHint->setObjectName(QStringLiteral("quickTestHint"));
    layout->addWidget(m_testHint);
    m_testResult = new Callout(frame);
    m_testResult->setObjectName(QStringLiteral("quickTestResult"));
    m_testResult->hide();
    layout->addWidget(m_testResult);
    m_testFailure = new Callout(frame);
    m_testFailure->setObjectName(QStringLiteral("quickTestFailure"));
    m_testFailure->setTone(Tone::Danger);
    m_testFailure->setTitle(QStringLiteral("Falha"));
    // The failure callout shows the raw error or status text in a fixed-width font.
    m_testFailure->textLabel()->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_testFailure->hide();
    layout->addWidget(m_testFailure);
    return frame;
}

void CertificateView::refresh()
{
    // m_info and m_loadedOnce change only in this success handler, so a failed reload keeps what
    // was last loaded while the failed signal reports the error.
    m_infoLoad->load([this] { return m_context.catalogue.certificadoInfo(); },
                     [this](const ServerAnswer &answer) {
                         m_info = infoFrom(answer.data());
                         m_loadedOnce = true;
                     });
}

// Rebuilds the card in one of four states: loading, never loaded, installed, or loaded without a
// certificate. The details and the bar are hidden first and shown again only in the installed
// branch.
void CertificateView::showInfo()
{
    const bool checking = m_infoLoad->isLoading();
    m_refresh->setEnabled(!checking);
    m_details->hide();
    m_bar->hide();
    // Removal is offered only for a loaded, installed certificate while no load runs, and the
    // button stays disabled while a removal is in flight.
    m_remove->setVisible(!checking && m_loadedOnce && m_info.installed);
    m_remove->setEnabled(!m_removing);
    if (checking) {
        m_status->setTone(Tone::Neutral);
        m_status->setTitle(QStringLiteral("Verificando certificado..."));
        m_status->setText({});
    } else if (!m_loadedOnce) {
        // Before the first success, an error shows as a danger callout with the load's error text;
        // otherwise the callout is neutral and blank.
        m_status->setTone(m_infoLoad->hasError() ? Tone::Danger : Tone::Neutral);
        m_status->setTitle(m_infoLoad->hasError() ? QStringLiteral("Não foi possível verificar o certificado")
                                                  : QString());
        m_status->setText(m_infoLoad->errorText());
    } else if (m_info.installed) {
        // Tone and title follow the day count. 12 days gives Danger with the near-expiry title,
        // and -3 gives Danger with the expired title. 120 days, or a validade that cannot be read,
        // gives Success with the plain installed title.
        const std::optional<int> days = validityDays(m_info.validade, QDateTime(fmt::today(), QTime::currentTime()));
        m_status->setTone(days && *days < 30 ? Tone::Danger : Tone::Success);
        m_status->setTitle(days && *days < 0    ? QStringLiteral("⚠ Certificado vencido!")
                           : days && *days < 30 ? QStringLiteral("⚠ Certificado próximo do vencimento")
                                                : QStringLiteral("Certificado digital instalado"));
        m_status->setText({});
        // The cast relies on m_details holding the QFormLayout made in buildStatusCard. A row is
        // hidden when its value is empty or, for the size, not positive.
        auto *form = static_cast<QFormLayout *>(m_details->layout());
        m_holder->setText(m_info.holder);
        form->setRowVisible(0, !m_info.holder.isEmpty());
        // The label shows the formatted CNPJ, while the copy button copies the raw one.
        m_cnpj->setText(ptbr::formatCnpj(m_info.cnpj));
        form->setRowVisible(1, !m_info.cnpj.isEmpty());
        m_size->setText(QStringLiteral("%1 KB").arg(m_info.sizeKb));
        form->setRowVisible(2, m_info.sizeKb > 0);
        m_validity->setText(validityBadge(m_info.validade, days));
        // Without a day count the tone property is cleared and the badge is just the raw validade;
        // the style is applied again after the property change.
        m_validity->setProperty("tone", days ? toneStyleName(validityTone(*days)) : QString());
        repolishStyle(m_validity);
        form->setRowVisible(3, !m_info.validade.isEmpty());
        m_validityMark->setVisible(days.has_value());
        m_installedAt->setText(QStringLiteral("Instalado em %1").arg(m_info.installedAt));
        form->setRowVisible(4, !m_info.installedAt.isEmpty());
        m_details->show();
        // The bar needs a day count of 0 or more. For 45 days it reads 45 dias restantes, fills 45
        // / 365 × 100 = 12 percent and takes the Warning tone.
        if (days && *days >= 0) {
            m_barDays->setText(QStringLiteral("%1 dias restantes").arg(*days));
            m_barFill->setValue(validityBarPercent(*days));
            m_barFill->setProperty("tone", toneStyleName(validityTone(*days)));
            repolishStyle(m_barFill);
            m_bar->show();
        }
    } else {
        m_status->setTone(Tone::Warning);
        m_status->setTitle(QStringLiteral("Nenhum certificado cadastrado"));
        m_status->setText(QStringLiteral("Adicione o arquivo .pfx abaixo para habilitar a emissão de NF-e."));
    }
    // These follow m_info.installed in every state, so during a reload they keep the last loaded
    // answer.
    m_uploadHeading->setText(m_info.installed ? QStringLiteral("Substituir certificado")
                                              : QStringLiteral("Cadastrar certificado"));
    m_replaceWarning->setVisible(m_info.installed);
    // The test needs an installed certificate and no check under way.
    m_test->setEnabled(m_info.installed && !m_check->isRunning());
    m_testHint->setVisible(!m_info.installed && m_loadedOnce && !checking);
}

void CertificateView::updateSaveButton()
{
    const QString password = m_password->text();
    const QString confirm = m_confirm->text();
    // An empty confirmation counts as a match, which makes it optional; the mismatch hint appears
    // only once the confirmation holds something different from the password.
    const bool matches = confirm.isEmpty() || confirm == password;
    m_mismatch->setVisible(!matches);
    // The invalid property and the repolish are touched only when the state flips; the property
    // being equal to matches means it is out of date.
    if (m_confirm->property("invalid").toBool() == matches) {
        m_confirm->setProperty("invalid", !matches);
        repolishStyle(m_confirm);
    }
    // A password made only of spaces keeps saving disabled, though a non-blank password is sent as
    // typed, spaces included.
    m_save->setEnabled(m_drop->hasFile() && !password.trimmed().isEmpty() && matches && !m_saving);
}

void CertificateView::setSaving(bool saving, const QString &progress)
{
    m_saving = saving;
    // While saving, the button shows the progress text, or Salvando... when none is given;
    // updateSaveButton then disables it through m_saving.
    m_save->setText(!saving              ? QStringLiteral("Salvar Certificado")
                    : progress.isEmpty() ? QStringLiteral("Salvando...")
                                         : progress);
    updateSaveButton();
}

void CertificateView::save()
{
    // Enter in the password fields reaches save even while the button is disabled, so the guard
    // and the checks below repeat updateSaveButton's conditions, with a toast for each one that
    // fails.
    if (m_saving)
        return;
    const QString password = m_password->text();
    const QString confirm = m_confirm->text();
    if (!m_drop->hasFile()) {
        toast(false, QStringLiteral("Selecione o arquivo .pfx / .p12"));
        return;
    }
    if (password.trimmed().isEmpty()) {
        toast(false, QStringLiteral("Informe a senha do certificado"));
        return;
    }
    if (!confirm.isEmpty() && confirm != password) {
        toast(false, QStringLiteral("As senhas não conferem"));
        return;
    }
    // m_saving is set before the encoding starts, so a second save during the encoding or the
    // upload returns at once.
    setSaving(true, QStringLiteral("Lendo arquivo..."));
    const QByteArray bytes = m_drop->bytes();
    // Base64 encoding runs on the thread pool with its own copy of the bytes; its output is ASCII,
    // so fromLatin1 keeps it unchanged. The password is the one captured when save ran.
    whenReady(this, QtConcurrent::run([bytes] { return QString::fromLatin1(bytes.toBase64()); }),
              [this, password](const QString &base64) {
                  setSaving(true, QStringLiteral("Enviando para o servidor..."));
                  send(base64, password);
              });
}

void CertificateView::send(const QString &base64, const QString &password)
{
    // Every answer branch ends with setSaving(false), so the button comes back whether the upload
    // worked, was refused or failed.
    whenReady(this, m_context.catalogue.certificadoSalvar(base64, password), [this](const Result<QJsonValue> &result) {
        const ServerAnswer answer = ServerAnswer::from(result, QStringLiteral("Erro ao salvar certificado"));
        if (answer.ok()) {
            const int kb = static_cast<int>(fmt::number(answer.data().value(QStringLiteral("tamanho_kb"))));
            toast(true, QStringLiteral("Certificado salvo com sucesso! (%1 KB)").arg(kb));
            // On success the form is emptied, the old quick-test result is hidden and the status
            // is reloaded to show the new certificate's details.
            m_password->clear();
            m_confirm->clear();
            m_password->setRevealed(false);
            m_drop->clear();
            clearQuickTest();
            refresh();
        } else if (answer.refused()) {
            toast(false, answer.errorText());
        } else {
            toast(false, QStringLiteral("Erro: ") + answer.errorText());
        }
        setSaving(false);
    });
}

void CertificateView::askRemoval()
{
    // remove is handed to the confirmation as its callback, so the request is sent from there and
    // not from the button's click.
    Confirmation::ask(this,
                      QStringLiteral("Tem certeza que deseja remover o certificado digital?\nA emissão de NF-e ficará "
                                     "bloqueada até um novo certificado ser cadastrado."),
                      [this] { remove(); });
}

void CertificateView::remove()
{
    // m_removing blocks a second request while one is in flight. It is cleared first in the answer
    // handler, so the showInfo call at the handler's end enables the button again.
    if (m_removing)
        return;
    m_removing = true;
    m_remove->setEnabled(false);
    whenReady(this, m_context.catalogue.certificadoRemover(), [this](const Result<QJsonValue> &result) {
        m_removing = false;
        const ServerAnswer answer = ServerAnswer::from(result, QStringLiteral("Erro ao remover"));
        if (answer.ok()) {
            toast(true, QStringLiteral("Certificado removido"));
            // On success m_info is reset to a default Info instead of being reloaded from the
            // server, and the last quick-test result is hidden.
            m_info = Info();
            clearQuickTest();
        } else if (answer.refused()) {
            toast(false, answer.errorText());
        } else {
            toast(false, QStringLiteral("Erro: ") + answer.errorText());
        }
        showInfo();
    });
}

void CertificateView::clearQuickTest()
{
    m_testResult->hide();
    m_testFailure->hide();
}

void CertificateView::showCheck(const ServiceCheckOutcome &outcome)
{
    using Kind = ServiceCheckOutcome::Kind;
    // An answered check fills the result callout: tone and title by online, then cStat, the motive
    // when present, and the local time the outcome was shown, one per line.
    if (outcome.kind == Kind::Answered) {
        m_testResult->setTone(outcome.online ? Tone::Success : Tone::Danger);
        m_testResult->setTitle(outcome.online ? QStringLiteral("SEFAZ Online") : QStringLiteral("SEFAZ Offline"));
        QStringList lines{QStringLiteral("cStat: %1").arg(outcome.cStat)};
        if (!outcome.motive.isEmpty())
            lines << outcome.motive;
        lines << QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
        m_testResult->setText(lines.join(u'\n'));
        m_testResult->show();
        return;
    }
    // Any other outcome fills the failure callout. A timeout gets a fixed text, and a refusal
    // shows as [status] message, with a fallback for an empty message. The rest show their error
    // text, or a generic fallback when it is empty.
    QString text;
    switch (outcome.kind) {
    case Kind::TimedOut:
        text = QStringLiteral("Timeout (40s) sem resposta do servidor");
        break;
    case Kind::Refused:
        text = QStringLiteral("[%1] %2").arg(
            outcome.status, outcome.message.isEmpty() ? QStringLiteral("Sem mensagem de erro") : outcome.message);
        break;
    default:
        text = outcome.error.isEmpty() ? QStringLiteral("Falha na comunicação") : outcome.error;
        break;
    }
    m_testFailure->setText(text);
    m_testFailure->show();
}

void CertificateView::toast(bool success, const QString &text)
{
    // Without a toast service, messages are dropped silently.
    if (!m_context.toasts)
        return;
    if (success)
        m_context.toasts->success(text);
    else
        m_context.toasts->error(text);
}

QString CertificateView::fiscalUrl() const
{
    // The default profile's URL is used, trimmed, when it has non-blank text; a missing profile,
    // or a URL made only of spaces, falls back to defaultFiscalUrl.
    const std::optional<ConnectionProfile> profile = m_context.store.getDefaultProfile();
    if (profile && !profile->orvalafiscalUrl.trimmed().isEmpty())
        return profile->orvalafiscalUrl.trimmed();
    return defaultFiscalUrl();
}

} // namespace orvala::setup

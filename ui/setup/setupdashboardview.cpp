/*
 * Builds the Setup dashboard once, in the constructor. It lays out three cards: company and user
 * data read from the store, a fixed table of module states, and shortcut tiles that emit
 * `openItemRequested` with a menu item id. A certificate banner is added hidden; `showCertificate`
 * fills it in and shows it when the server's certificate check answers. Every card builder starts
 * from `card`, whose frame already has a QVBoxLayout holding the heading, and appends its content
 * below that heading.
 */
#include "ui/setup/setupdashboardview.h"

#include "ptbr/documents.h"
#include "ui/services/appstore.h"
#include "ui/services/commandcatalogue.h"
#include "ui/services/whenready.h"
#include "ui/shell/theme/icons.h"
#include "ui/shell/theme/thememanager.h"
#include "ui/shell/widgets/badge.h"
#include "ui/shell/widgets/callout.h"
#include "ui/shell/widgets/jsontext.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvala::setup {

namespace {

// Returns a frame styled through its role property, whose QVBoxLayout already holds the heading;
// callers add their content to that layout after it.
QFrame *card(const QString &title, QWidget *parent)
{
    auto *frame = new QFrame(parent);
    frame->setProperty("role", QStringLiteral("card"));
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(18, 14, 18, 16);
    layout->setSpacing(10);
    auto *heading = new QLabel(title, frame);
    heading->setProperty("textSize", QStringLiteral("subtitle"));
    layout->addWidget(heading);
    return frame;
}

QLabel *plain(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // Plain text format shows server-provided names literally instead of reading them as rich-text
    // markup.
    label->setTextFormat(Qt::PlainText);
    return label;
}

QString orDash(const QString &text)
{
    // Text that is empty or only whitespace becomes an em dash, so "  " gives "—"; any other text
    // is returned untrimmed.
    return text.trimmed().isEmpty() ? QStringLiteral("—") : text;
}

} // namespace

SetupDashboardView::SetupDashboardView(const ModuleContext &context, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("setupDashboard"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 24);
    layout->setSpacing(16);

    auto *title = new QLabel(QStringLiteral("Painel de Setup"), this);
    title->setProperty("textSize", QStringLiteral("title"));
    layout->addWidget(title);

    auto *top = new QHBoxLayout;
    top->setSpacing(16);
    // Stretch factors 3 and 2 give the information card three fifths of the row's spare width and
    // the module states two fifths.
    top->addWidget(buildInformation(context), 3);
    top->addWidget(buildModuleStates(), 2);
    layout->addLayout(top);
    layout->addWidget(buildShortcuts(context));

    // The banner starts hidden, so nothing about the certificate shows before the server answers.
    m_banner = new Callout(this);
    m_banner->setObjectName(QStringLiteral("certificateBanner"));
    m_banner->hide();
    layout->addWidget(m_banner);
    layout->addStretch(1);

    // Nothing shows until the answer; a refusal, a missing field or a
    // failed call count as no certificate.
    whenReady(this, context.catalogue.certificadoVerificar(), [this](const Result<QJsonValue> &result) {
        // Follows data.tem_certificado inside the answer's envelope; a failed call gives an
        // undefined value instead.
        const QJsonValue installed = result.ok ? result.value.toObject()
                                                     .value(QStringLiteral("data"))
                                                     .toObject()
                                                     .value(QStringLiteral("tem_certificado"))
                                               : QJsonValue();
        showCertificate(installed.isBool() && installed.toBool());
    });
}

QWidget *SetupDashboardView::buildInformation(const ModuleContext &context)
{
    QFrame *frame = card(QStringLiteral("Informações do Sistema"), this);
    auto *form = new QFormLayout;
    form->setHorizontalSpacing(18);
    form->setVerticalSpacing(8);
    // Company and user are read once here; the labels keep these values and do not follow later
    // store changes.
    const QJsonObject company = context.store.empresa().toObject();
    const QJsonObject user = context.store.usuario().toObject();
    const QString cnpj = json::text(company.value(QStringLiteral("cnpj")));
    // Each row's name becomes the value label's object name, so each label can be found by name;
    // the last two rows are fixed texts, not read from the store.
    const struct
    {
        const char *name;
        QString label;
        QString value;
    } rows[] = {
        {"infoEmpresa", QStringLiteral("Empresa"), orDash(json::text(company.value(QStringLiteral("nome"))))},
        {"infoCnpj", QStringLiteral("CNPJ"), orDash(ptbr::formatDocument(cnpj))},
        {"infoUsuario", QStringLiteral("Usuário logado"), orDash(json::text(user.value(QStringLiteral("nome"))))},
        {"infoLogin", QStringLiteral("Login"), orDash(json::text(user.value(QStringLiteral("login"))))},
        {"infoVersao", QStringLiteral("Versão ERP"), QStringLiteral("v1.0.0-beta")},
        {"infoBanco", QStringLiteral("Banco de dados"), QStringLiteral("PostgreSQL 15")},
    };
    for (const auto &row : rows) {
        auto *label = plain(row.label, frame);
        label->setProperty("tone", QStringLiteral("secondary"));
        auto *value = plain(row.value, frame);
        value->setObjectName(QString::fromLatin1(row.name));
        // Values can be selected with the mouse for copying, and they wrap when the card is
        // narrow.
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        value->setWordWrap(true);
        form->addRow(label, value);
    }
    // The cast relies on `card` having given the frame a QVBoxLayout.
    static_cast<QVBoxLayout *>(frame->layout())->addLayout(form);
    static_cast<QVBoxLayout *>(frame->layout())->addStretch(1);
    return frame;
}

QWidget *SetupDashboardView::buildModuleStates()
{
    QFrame *frame = card(QStringLiteral("Status dos Módulos"), this);
    // The module states are a fixed table; nothing here asks the server. Each colour name is
    // passed to Badge as it stands.
    const struct
    {
        const char *name;
        const char *state;
        const char *colour;
    } modules[] = {
        {"Comercial", "Ativo", "green"},        {"Compras", "Ativo", "green"},
        {"Estoque", "Ativo", "green"},          {"Financeiro", "Ativo", "green"},
        {"Fiscal NF-e", "Configurar", "amber"}, {"E-commerce", "Indisponível", "zinc"},
    };
    for (const auto &m : modules) {
        auto *row = new QHBoxLayout;
        // The name takes the row's spare width, which pushes the badge to the right edge.
        row->addWidget(plain(QString::fromUtf8(m.name), frame), 1);
        row->addWidget(new Badge(QString::fromUtf8(m.state), QString::fromLatin1(m.colour), frame));
        static_cast<QVBoxLayout *>(frame->layout())->addLayout(row);
    }
    static_cast<QVBoxLayout *>(frame->layout())->addStretch(1);
    return frame;
}

QWidget *SetupDashboardView::buildShortcuts(const ModuleContext &context)
{
    QFrame *frame = card(QStringLiteral("Ações Rápidas"), this);
    auto *grid = new QGridLayout;
    grid->setSpacing(12);
    const struct
    {
        const char *item;
        const char *label;
        const char *icon;
        const char *colour;
    } tiles[] = {
        {"nfe-config", "Configurar NF-e", "file-text", "amber"},
        {"certificado", "Certificado Digital", "shield", "blue"},
        {"usuarios", "Gerenciar Usuários", "users", "indigo"},
        {"empresa", "Dados da Empresa", "building", "green"},
    };
    // All tiles go in grid row 0, one column each, in table order.
    int column = 0;
    for (const auto &t : tiles) {
        const QString item = QString::fromLatin1(t.item);
        auto *tile = new QToolButton(frame);
        tile->setObjectName(QStringLiteral("tile-") + item);
        tile->setText(QString::fromUtf8(t.label));
        // The icon is tinted with the current theme's base colour for the tile's colour name, at
        // 28 pixels to match the icon size set next.
        tile->setIcon(
            icons::icon(QString::fromLatin1(t.icon), context.themes.current().base(QString::fromLatin1(t.colour)), 28));
        tile->setIconSize(QSize(28, 28));
        tile->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        tile->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        tile->setMinimumHeight(86);
        tile->setCursor(Qt::PointingHandCursor);
        // `item` is captured by value, so each tile emits its own id; the first tile, for example,
        // emits "nfe-config".
        connect(tile, &QToolButton::clicked, this, [this, item] { Q_EMIT openItemRequested(item); });
        grid->addWidget(tile, 0, column++);
    }
    static_cast<QVBoxLayout *>(frame->layout())->addLayout(grid);
    return frame;
}

void SetupDashboardView::showCertificate(bool installed)
{
    // Sets tone, title and text for the installed case or the missing case and only then shows the
    // banner; a later call overwrites the previous state.
    if (installed) {
        m_banner->setTone(Tone::Success);
        m_banner->setTitle(QStringLiteral("Certificado Digital instalado"));
        m_banner->setText(
            QStringLiteral("Emissão de NF-e habilitada. Configure o ambiente em Setup → Certificado Digital."));
    } else {
        m_banner->setTone(Tone::Warning);
        m_banner->setTitle(QStringLiteral("Certificado Digital não configurado"));
        m_banner->setText(QStringLiteral(
            "Para emitir NF-e, configure o certificado digital A1 (.pfx) em Setup → Certificado Digital."));
    }
    m_banner->show();
}

} // namespace orvala::setup

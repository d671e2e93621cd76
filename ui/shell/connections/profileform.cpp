/*
 * Builds the editor grid for one connection profile and keeps a ConnectionProfile copy, m_form, in
 * step with it. setProfile writes a profile into both the copy and the widgets; each operator edit
 * writes one field of the copy and emits edited. Text fields are bound to string members through
 * member pointers, port fields are parsed with a fallback and flagged invalid, and the two
 * environment buttons form an exclusive group keyed by environment number. The fiscal test button
 * only asks for a test: its owner runs it and reports back through setFiscalRunning and
 * setFiscalResult, and the button is enabled only while a session is connected and no test runs.
 */
#include "ui/shell/connections/profileform.h"

#include "ui/shell/connections/profilerules.h"
#include "ui/shell/theme/thememanager.h"
#include "ui/shell/widgets/passwordfield.h"
#include "ui/shell/widgets/styleproperty.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace orvala {

namespace {

// Used as the button ids in m_ambiente, so button(ambienteNfe) finds the button for a stored
// environment number.
constexpr int kAmbienteProducao = 1;
constexpr int kAmbienteHomologacao = 2;

QLabel *fieldLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setProperty("tone", QStringLiteral("secondary"));
    label->setProperty("textSize", QStringLiteral("small"));
    return label;
}

// Stacks a small label above the field; the widgets are reparented when the layout is installed in
// the grid.
QVBoxLayout *labelled(const QString &label, QWidget *field, QWidget *parent)
{
    auto *box = new QVBoxLayout;
    box->setSpacing(4);
    box->addWidget(fieldLabel(label, parent));
    box->addWidget(field);
    return box;
}

// Sets a boolean style property; the port fields use it as "invalid" so the stylesheet can mark a
// bad value.
void setFlag(QWidget *widget, const char *name, bool on)
{
    setStyleProperty(widget, name, on);
}

} // namespace

ProfileForm::ProfileForm(theme::ThemeManager &themes, QWidget *parent) : QWidget(parent), m_themes(themes)
{
    setObjectName(QStringLiteral("profileForm"));
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(10);
    // Column stretch 3:1, so the host and name fields get three quarters of the width and the
    // ports the rest.
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 1);

    m_nome = addLine("nomeEdit", QStringLiteral("Ex: Empresa Principal"));
    grid->addLayout(labelled(QStringLiteral("Nome da conexão"), m_nome, this), 0, 0, 1, 2);

    m_servidor = addLine("servidorEdit", QStringLiteral("Ex: 192.168.0.10 ou servidor.empresa.local"));
    // The placeholder shows the default port, the number used when the field gives none.
    m_porta = addLine("portaEdit", QString::number(connections::kDefaultPort));
    m_porta->setToolTip(QStringLiteral("Número inteiro de 1 a 65535"));
    grid->addLayout(labelled(QStringLiteral("Servidor (ServidorAP)"), m_servidor, this), 1, 0);
    grid->addLayout(labelled(QStringLiteral("Porta TCP (OrvalaSrv)"), m_porta, this), 1, 1);

    m_servidorDB = addLine("servidorDBEdit", QStringLiteral("Ex: localhost ou db.empresa.com.br"));
    m_portaDB = addLine("portaDBEdit", QString::number(connections::kDefaultPortDB));
    m_portaDB->setToolTip(QStringLiteral("Número inteiro de 1 a 65535"));
    grid->addLayout(labelled(QStringLiteral("Servidor PostgreSQL (ServidorDB)"), m_servidorDB, this), 2, 0);
    grid->addLayout(labelled(QStringLiteral("Porta PostgreSQL"), m_portaDB, this), 2, 1);

    m_database = addLine("databaseEdit", QStringLiteral("Ex: cli_empresa_01"));
    grid->addLayout(labelled(QStringLiteral("Database (banco PostgreSQL)"), m_database, this), 3, 0, 1, 2);

    m_usuario = addLine("usuarioEdit", QStringLiteral("Ex: cli_empresa_01"));
    // The shared password field, with its show/hide toggle.
    m_password = new PasswordField(this);
    m_password->setObjectName(QStringLiteral("senhaEdit"));
    grid->addLayout(labelled(QStringLiteral("Usuário do banco"), m_usuario, this), 4, 0);
    grid->addLayout(labelled(QStringLiteral("Senha do banco"), m_password, this), 4, 1);

    // The default fiscal URL serves as the placeholder here, and setProfile also shows it as the
    // text when a profile has no URL.
    m_url = addLine("orvalafiscalUrlEdit", connections::defaultFiscalUrl());
    m_testFiscal = new QPushButton(QStringLiteral("Testar API"), this);
    m_testFiscal->setObjectName(QStringLiteral("testFiscalButton"));
    connect(m_testFiscal, &QPushButton::clicked, this, &ProfileForm::fiscalTestRequested);
    auto *urlRow = new QWidget(this);
    auto *urlLayout = new QHBoxLayout(urlRow);
    urlLayout->setContentsMargins(0, 0, 0, 0);
    urlLayout->addWidget(m_url, 1);
    urlLayout->addWidget(m_testFiscal);
    auto *urlBox = labelled(QStringLiteral("OrvalaFiscal API (URL)"), urlRow, this);
    auto *hintRow = new QHBoxLayout;
    hintRow->setSpacing(4);
    m_urlHint = fieldLabel(
        QStringLiteral("Serviço local: http://127.0.0.1:8001 · Servidor Linux: http://IP-DO-SERVIDOR:8001"), this);
    m_urlHint->setObjectName(QStringLiteral("fiscalUrlHint"));
    m_urlHint->setProperty("tone", QStringLiteral("muted"));
    // Shown only while no session is connected; setSessionConnected toggles it.
    m_urlHintOffline = fieldLabel(QStringLiteral("— conecte ao OrvalaServer para testar"), this);
    m_urlHintOffline->setObjectName(QStringLiteral("fiscalUrlHintOffline"));
    m_urlHintOffline->setProperty("tone", QStringLiteral("warning"));
    hintRow->addWidget(m_urlHint);
    hintRow->addWidget(m_urlHintOffline);
    hintRow->addStretch(1);
    urlBox->addLayout(hintRow);
    m_fiscalResult = new QLabel(this);
    m_fiscalResult->setObjectName(QStringLiteral("fiscalResult"));
    m_fiscalResult->setTextFormat(Qt::PlainText);
    m_fiscalResult->setWordWrap(true);
    m_fiscalResult->hide();
    urlBox->addWidget(m_fiscalResult);
    grid->addLayout(urlBox, 5, 0, 1, 2);

    m_homologacao = new QPushButton(QStringLiteral("2 – Homologação\nTestes (SEFAZ não valida)"), this);
    m_homologacao->setObjectName(QStringLiteral("ambienteHomologacao"));
    m_producao = new QPushButton(QStringLiteral("1 – Produção\nNotas reais com validade fiscal"), this);
    m_producao->setObjectName(QStringLiteral("ambienteProducao"));
    // Exclusive, so at most one environment is chosen; setProfile lifts this briefly to clear
    // both.
    m_ambiente = new QButtonGroup(this);
    m_ambiente->setExclusive(true);
    m_ambiente->addButton(m_homologacao, kAmbienteHomologacao);
    m_ambiente->addButton(m_producao, kAmbienteProducao);
    auto *ambienteRow = new QHBoxLayout;
    for (QPushButton *button : {m_homologacao, m_producao}) {
        button->setCheckable(true);
        button->setMinimumHeight(52);
        ambienteRow->addWidget(button, 1);
    }
    auto *ambienteBox = new QVBoxLayout;
    ambienteBox->setSpacing(4);
    ambienteBox->addWidget(fieldLabel(QStringLiteral("Ambiente NF-e"), this));
    ambienteBox->addLayout(ambienteRow);
    grid->addLayout(ambienteBox, 6, 0, 1, 2);

    m_salvarSenha = new QCheckBox(QStringLiteral("Salvar senha neste perfil"), this);
    m_salvarSenha->setObjectName(QStringLiteral("salvarSenhaCheck"));
    m_senhaNote = fieldLabel(QStringLiteral("A senha será solicitada a cada conexão"), this);
    m_senhaNote->setObjectName(QStringLiteral("salvarSenhaNote"));
    m_senhaNote->setProperty("tone", QStringLiteral("muted"));
    // Hidden until showPasswordNotSaved gets a non-empty message; setProfile and a click on the
    // checkbox hide it again.
    m_senhaNotSaved = fieldLabel(QString(), this);
    m_senhaNotSaved->setObjectName(QStringLiteral("senhaNotSavedNotice"));
    m_senhaNotSaved->setProperty("tone", QStringLiteral("danger"));
    m_senhaNotSaved->setWordWrap(true);
    m_senhaNotSaved->hide();
    auto *senhaBox = new QVBoxLayout;
    senhaBox->setSpacing(4);
    senhaBox->addWidget(m_salvarSenha);
    senhaBox->addWidget(m_senhaNote);
    senhaBox->addWidget(m_senhaNotSaved);
    grid->addLayout(senhaBox, 7, 0, 1, 2);

    // setProfile with an empty profile fills every widget from the copy, and
    // setSessionConnected(false) starts the fiscal button disabled with the offline hint shown.
    connectEdits();
    connect(&m_themes, &theme::ThemeManager::themeChanged, this, &ProfileForm::applyColours);
    applyColours(m_themes.current());
    setProfile(ConnectionProfile());
    setSessionConnected(false);
}

QLineEdit *ProfileForm::addLine(const char *objectName, const QString &placeholder)
{
    auto *edit = new QLineEdit(this);
    edit->setObjectName(QLatin1StringView(objectName));
    edit->setPlaceholderText(placeholder);
    return edit;
}

void ProfileForm::connectEdits()
{
    // Binds a line edit to a QString member of m_form. textEdited fires only on operator typing,
    // never on setText, so loading a profile does not count as an edit.
    const auto text = [this](QLineEdit *edit, QString ConnectionProfile::*field) {
        connect(edit, &QLineEdit::textEdited, this, [this, field](const QString &value) {
            m_form.*field = value;
            changed();
        });
    };
    text(m_nome, &ConnectionProfile::nome);
    text(m_servidor, &ConnectionProfile::servidor);
    text(m_servidorDB, &ConnectionProfile::servidorDB);
    text(m_database, &ConnectionProfile::database);
    text(m_usuario, &ConnectionProfile::usuario);
    // m_password is passed where a QLineEdit pointer is expected, so PasswordField derives from
    // QLineEdit and its text is bound like the others.
    text(m_password, &ConnectionProfile::senha);
    text(m_url, &ConnectionProfile::orvalafiscalUrl);

    const auto port = [this](QLineEdit *edit, qint64 ConnectionProfile::*field, qint64 fallback) {
        connect(edit, &QLineEdit::textEdited, this, [this, edit, field, fallback](const QString &value) {
            // The number comes from portFromText with the field's default as fallback; the invalid
            // flag then follows isValidPort on that number.
            m_form.*field = connections::portFromText(value, fallback);
            setFlag(edit, "invalid", !connections::isValidPort(m_form.*field));
            changed();
        });
        // Once the operator leaves the field it shows the number in use.
        connect(edit, &QLineEdit::editingFinished, this,
                [this, edit, field] { edit->setText(QString::number(m_form.*field)); });
    };
    port(m_porta, &ConnectionProfile::porta, connections::kDefaultPort);
    port(m_portaDB, &ConnectionProfile::portaDB, connections::kDefaultPortDB);

    connect(m_ambiente, &QButtonGroup::idClicked, this, [this](int id) {
        // Clicking the button already chosen changes nothing and does not mark the form as edited.
        if (m_form.ambienteNfe == id)
            return;
        m_form.ambienteNfe = id;
        // Repainted because the highlight depends on which button is checked.
        applyColours(m_themes.current());
        changed();
    });
    // clicked, not toggled: the setChecked calls in setProfile and showPasswordNotSaved do not
    // reach this handler, so only an operator click counts as an edit.
    connect(m_salvarSenha, &QCheckBox::clicked, this, [this](bool on) {
        m_form.salvarSenha = on;
        m_senhaNotSaved->hide();
        updatePasswordNote();
        changed();
    });
}

void ProfileForm::changed()
{
    Q_EMIT edited();
}

void ProfileForm::setProfile(const ConnectionProfile &profile)
{
    // The copy is replaced whole, so a profile id and every other field of the given profile are
    // kept as they are.
    m_form = profile;
    m_nome->setText(profile.nome);
    m_servidor->setText(profile.servidor);
    m_porta->setText(QString::number(profile.porta));
    m_servidorDB->setText(profile.servidorDB);
    m_portaDB->setText(QString::number(profile.portaDB));
    m_database->setText(profile.database);
    m_usuario->setText(profile.usuario);
    m_password->setText(profile.senha);
    m_password->setRevealed(false);
    // An empty URL is shown as the default one, while m_form keeps the empty string until the
    // operator edits the field; e.g. a profile with no URL saved untouched stays empty.
    m_url->setText(profile.orvalafiscalUrl.isEmpty() ? connections::defaultFiscalUrl() : profile.orvalafiscalUrl);
    setFlag(m_porta, "invalid", !connections::isValidPort(profile.porta));
    setFlag(m_portaDB, "invalid", !connections::isValidPort(profile.portaDB));
    // No button has the id for numbers other than 1 and 2, e.g. 0, so the else branch runs.
    if (QAbstractButton *chosen = m_ambiente->button(int(profile.ambienteNfe)))
        chosen->setChecked(true);
    else {
        // An environment neither button stands for: neither is chosen.
        m_ambiente->setExclusive(false);
        m_homologacao->setChecked(false);
        m_producao->setChecked(false);
        m_ambiente->setExclusive(true);
    }
    m_salvarSenha->setChecked(profile.salvarSenha);
    m_senhaNotSaved->hide();
    updatePasswordNote();
    // Repainted because the checked environment button may have changed.
    applyColours(m_themes.current());
}

void ProfileForm::showPasswordNotSaved(const QString &message)
{
    // A non-empty message clears salvarSenha in both the copy and the checkbox without emitting
    // edited; an empty message only hides the notice.
    if (!message.isEmpty()) {
        m_form.salvarSenha = false;
        m_salvarSenha->setChecked(false);
        updatePasswordNote();
    }
    m_senhaNotSaved->setText(message);
    m_senhaNotSaved->setVisible(!message.isEmpty());
}

void ProfileForm::updatePasswordNote()
{
    // The "asked on each connection" note shows only while the password is not to be saved.
    m_senhaNote->setVisible(!m_form.salvarSenha);
}

void ProfileForm::setSessionConnected(bool connected)
{
    m_connected = connected;
    m_urlHintOffline->setVisible(!connected);
    m_testFiscal->setToolTip(connected ? QStringLiteral("Testar comunicação via OrvalaServer")
                                       : QStringLiteral("Conecte ao OrvalaServer primeiro"));
    updateFiscalButton();
}

void ProfileForm::setFiscalRunning(bool running)
{
    m_fiscalRunning = running;
    m_testFiscal->setText(running ? QStringLiteral("Testando...") : QStringLiteral("Testar API"));
    updateFiscalButton();
}

void ProfileForm::updateFiscalButton()
{
    // Both conditions are kept in fields, so either setter can recompute the button state without
    // the other's argument.
    m_testFiscal->setEnabled(m_connected && !m_fiscalRunning);
}

void ProfileForm::clearFiscalResult()
{
    m_fiscalResult->clear();
    m_fiscalResult->hide();
}

// Details are added only on success. E.g. an empty versao with latencia "35" gives " · 35ms",
// trimmed to "· 35ms" on its own line under the text.
void ProfileForm::setFiscalResult(bool ok, const QString &text, const QString &versao, const QString &latencia)
{
    QString details;
    if (ok) {
        if (!versao.isEmpty())
            details += u"Versão: " + versao;
        if (!latencia.isEmpty())
            details += u" · " + latencia + u"ms";
    }
    // Kept so applyColours can repaint the box after a theme change.
    m_fiscalOk = ok;
    m_fiscalResult->setText(details.isEmpty() ? text : text + u'\n' + details.trimmed());
    m_fiscalResult->setProperty("ok", ok);
    paintResultBox(m_fiscalResult, ok, m_themes.current());
    m_fiscalResult->show();
}

// Also used by ConnectionsView for its own result label. The text and border use the success or
// danger colour; the fill is the same colour at 12% opacity, written as #AARRGGBB.
void ProfileForm::paintResultBox(QLabel *box, bool ok, const theme::Theme &theme)
{
    const QColor colour = theme.color(ok ? theme::Token::Success : theme::Token::Danger);
    QColor fill = colour;
    fill.setAlphaF(0.12f);
    box->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border: 1px solid %1; border-radius: 8px;"
                                      " padding: 8px 10px; }")
                           .arg(colour.name(), fill.name(QColor::HexArgb)));
}

void ProfileForm::applyColours(const theme::Theme &theme)
{
    const auto paintChoice = [&theme](QPushButton *button, const QString &colourName) {
        // An unchecked button gets its stylesheet cleared, so the application stylesheet applies
        // to it again.
        if (!button->isChecked()) {
            button->setStyleSheet(QString());
            return;
        }
        const QColor colour = theme.shade(colourName);
        QColor fill = theme.base(colourName);
        fill.setAlphaF(0.12f);
        button->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: 1px solid %1; }")
                                  .arg(colour.name(), fill.name(QColor::HexArgb)));
    };
    paintChoice(m_homologacao, QStringLiteral("amber"));
    paintChoice(m_producao, QStringLiteral("green"));
    // The result box is only repainted while shown; setFiscalResult paints it each time it shows
    // it.
    if (m_fiscalResult->isVisibleTo(this))
        paintResultBox(m_fiscalResult, m_fiscalOk, theme);
}

} // namespace orvala

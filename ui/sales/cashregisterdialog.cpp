/*
 * Creates or edits a cash register: an empty register object means a new one, which decides the
 * title, the draft key and whether caixaNovo or caixaAlterar is called. The opening and closing
 * hours are text fields checked as H:MM or HH:MM and prefilled by timeOf from the stored values.
 * save checks the name and any filled hour, then sends nome, both hours and the per-user flag,
 * adding cod only when editing; success emits saved().
 */
#include "ui/sales/cashregisterdialog.h"

#include "ui/shell/widgets/formdraft.h"
#include "ui/shell/widgets/jsontablemodel.h"
#include "ui/shell/widgets/jsontext.h"
#include "ui/shell/widgets/serveranswer.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

namespace orvala::sales {

namespace {

QLineEdit *timeField(QWidget *parent, const QString &name, const QString &value)
{
    auto *field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setPlaceholderText(QStringLiteral("HH:MM"));
    // Accepts 0:00 to 23:59 with a one- or two-digit hour: "8:05" and "23:59" pass, "24:00" and
    // "8:5" do not. An empty field is allowed and save treats it as no hour.
    field->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("([01]?\\d|2[0-3]):[0-5]\\d")), field));
    field->setText(value);
    return field;
}

} // namespace

QString CashRegisterDialog::timeOf(const QString &text)
{
    // Takes the first run of digits, a colon and digits anywhere in the text, so "08:00:00" gives
    // "08:00" and "1900-01-01 07:30:00" gives "07:30"; ranges are not checked here.
    static const QRegularExpression pattern(QStringLiteral("\\d+:\\d+"));
    const QRegularExpressionMatch match = pattern.match(text);
    return match.hasMatch() ? match.captured(0) : QString();
}

CashRegisterDialog::CashRegisterDialog(CommandCatalogue &catalogue, const QJsonObject &cashRegister, QWidget *parent)
    : FormDialog(cashRegister.isEmpty() ? QStringLiteral("Novo Caixa")
                                        : QStringLiteral("Editar — ") + json::text(cashRegister.value(u"nome")),
                 {}, QStringLiteral("Salvar"), parent),
      m_catalogue(catalogue), m_register(cashRegister), m_new(cashRegister.isEmpty())
{
    setObjectName(QStringLiteral("cashRegisterDialog"));
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("registerName"));
    m_name->setPlaceholderText(QStringLiteral("Nome do caixa"));
    m_name->setText(cashRegister.value(u"nome").toString());
    addField(QStringLiteral("Nome *"), m_name);
    // Stored hours pass through timeOf, so seconds are dropped before the validator sees the text.
    m_opening = timeField(this, QStringLiteral("registerOpening"), timeOf(cashRegister.value(u"hrsabtr").toString()));
    m_closing = timeField(this, QStringLiteral("registerClosing"), timeOf(cashRegister.value(u"hrsfecha").toString()));
    addField(QStringLiteral("Hora Abertura"), m_opening);
    addField(QStringLiteral("Hora Fechamento"), m_closing);
    m_perUser = new QCheckBox(QStringLiteral("Controlar acesso por usuário"), this);
    m_perUser->setObjectName(QStringLiteral("registerPerUser"));
    // A missing or non-boolean ctrlfnccxvnd leaves the box unchecked.
    m_perUser->setChecked(cashRegister.value(u"ctrlfnccxvnd").toBool(false));
    addField({}, m_perUser);
    // New registers all use the kNewRecord draft; existing ones use their cod.
    keepDraft(m_new ? FormDraft::kNewRecord : FormDraft::recordOf(m_register.value(u"cod")));
    connect(this, &FormDialog::submitted, this, &CashRegisterDialog::save);
}

void CashRegisterDialog::save()
{
    if (m_name->text().trimmed().isEmpty()) {
        setError(QStringLiteral("Nome é obrigatório"));
        return;
    }
    for (QLineEdit *time : {m_opening, m_closing}) {
        // Empty hours pass; a partly typed one such as "8:" fails here and takes the focus, the
        // opening hour being checked before the closing one.
        if (!time->text().isEmpty() && !time->hasAcceptableInput()) {
            setError(QStringLiteral("Hora inválida: use HH:MM"));
            time->setFocus();
            return;
        }
    }
    setError({});
    QJsonObject params{{QStringLiteral("nome"), m_name->text()},
                       {QStringLiteral("hrsabtr"), m_opening->text()},
                       {QStringLiteral("hrsfecha"), m_closing->text()},
                       {QStringLiteral("ctrlfnccxvnd"), m_perUser->isChecked()}};
    // cod is sent only when editing, so caixaNovo never receives one.
    if (!m_new)
        params.insert(QStringLiteral("cod"), m_register.value(u"cod"));
    // The qualified call reaches the base class's save, which this class's own save() hides.
    FormDialog::save(m_new ? m_catalogue.caixaNovo(params) : m_catalogue.caixaAlterar(params),
                     QStringLiteral("Salvando..."), QStringLiteral("Erro ao salvar"),
                     [this](const ServerAnswer &) { Q_EMIT saved(); });
}

} // namespace orvala::sales

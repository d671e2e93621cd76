/*
 * Builds a card where the user picks a state code and asks the fiscal service whether NF-e is
 * available there, then shows the answer. The constructor lays out the state box, the button and
 * two callouts. verify() chooses the service URL and starts the ServiceCheck. That check's
 * finished signal lands in showOutcome, which fills either the result callout or the failure
 * callout. The runningChanged signal keeps the button disabled and relabelled while a check runs,
 * and m_url is stored by verify so a later timeout message can quote it.
 */
#include "ui/setup/sefazview.h"

#include "ui/services/appstore.h"
#include "ui/services/connectionprofile.h"
#include "ui/setup/certificateview.h"
#include "ui/shell/widgets/callout.h"
#include "ui/shell/widgets/jsontext.h"

#include <QComboBox>
#include <QDateTime>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvala::setup {

const QStringList &SefazView::states()
{
    // Built once on first call; the 27 codes are listed alphabetically, and that is the order the
    // combo box shows.
    static const QStringList all{QStringLiteral("AC"), QStringLiteral("AL"), QStringLiteral("AM"), QStringLiteral("AP"),
                                 QStringLiteral("BA"), QStringLiteral("CE"), QStringLiteral("DF"), QStringLiteral("ES"),
                                 QStringLiteral("GO"), QStringLiteral("MA"), QStringLiteral("MG"), QStringLiteral("MS"),
                                 QStringLiteral("MT"), QStringLiteral("PA"), QStringLiteral("PB"), QStringLiteral("PE"),
                                 QStringLiteral("PI"), QStringLiteral("PR"), QStringLiteral("RJ"), QStringLiteral("RN"),
                                 QStringLiteral("RO"), QStringLiteral("RR"), QStringLiteral("RS"), QStringLiteral("SC"),
                                 QStringLiteral("SE"), QStringLiteral("SP"), QStringLiteral("TO")};
    return all;
}

QString SefazView::initialState(const QJsonValue &empresa)
{
    // The stored value is normalised before lookup, so " sp " becomes "SP" and matches the list.
    const QString uf = json::text(empresa.toObject().value(QStringLiteral("uf"))).trimmed().toUpper();
    // An empty or unknown state falls back to "SP", so the box always starts on a listed item.
    return states().contains(uf) ? uf : QStringLiteral("SP");
}

SefazView::SefazView(const ModuleContext &context, QWidget *parent)
    : QWidget(parent), m_context(context), m_check(new ServiceCheck(context.catalogue, this))
{
    setObjectName(QStringLiteral("sefazView"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 24);
    layout->setSpacing(16);

    auto *card = new QFrame(this);
    card->setProperty("role", QStringLiteral("card"));
    card->setMaximumWidth(720);
    auto *inner = new QVBoxLayout(card);
    inner->setContentsMargins(20, 16, 20, 18);
    inner->setSpacing(12);
    auto *title = new QLabel(QStringLiteral("Verificar Serviço SEFAZ"), card);
    title->setProperty("textSize", QStringLiteral("subtitle"));
    inner->addWidget(title);
    auto *note =
        new QLabel(QStringLiteral("Consulta a disponibilidade do serviço NF-e na SEFAZ para a UF selecionada."), card);
    note->setProperty("tone", QStringLiteral("secondary"));
    note->setWordWrap(true);
    inner->addWidget(note);

    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("UF:"), card));
    m_uf = new QComboBox(card);
    m_uf->setObjectName(QStringLiteral("sefazUf"));
    m_uf->addItems(states());
    // The text always matches an item, because initialState only returns codes from states().
    m_uf->setCurrentText(initialState(context.store.empresa()));
    row->addWidget(m_uf);
    m_verify = new QPushButton(QStringLiteral("Verificar"), card);
    m_verify->setObjectName(QStringLiteral("sefazVerify"));
    m_verify->setProperty("variant", QStringLiteral("primary"));
    // Keeps the button from becoming the default button that Enter presses when this view sits
    // inside a dialog.
    m_verify->setAutoDefault(false);
    connect(m_verify, &QPushButton::clicked, this, &SefazView::verify);
    row->addWidget(m_verify);
    row->addStretch(1);
    inner->addLayout(row);

    m_result = new Callout(card);
    m_result->setObjectName(QStringLiteral("sefazResult"));
    m_result->hide();
    inner->addWidget(m_result);
    m_failure = new Callout(card);
    m_failure->setObjectName(QStringLiteral("sefazFailure"));
    m_failure->setTone(Tone::Danger);
    m_failure->setTitle(QStringLiteral("Falha na verificação"));
    m_failure->textLabel()->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_failure->hide();
    inner->addWidget(m_failure);
    layout->addWidget(card);
    layout->addStretch(1);

    // While a check runs, the button is disabled and reads "Verificando..."; when the check ends,
    // it is enabled and relabelled again.
    connect(m_check, &ServiceCheck::runningChanged, this, [this](bool running) {
        m_verify->setEnabled(!running);
        m_verify->setText(running ? QStringLiteral("Verificando...") : QStringLiteral("Verificar"));
    });
    connect(m_check, &ServiceCheck::finished, this, &SefazView::showOutcome);
}

void SefazView::verify()
{
    // verify() can be called directly and not only through the button, so a running check is never
    // restarted.
    if (m_check->isRunning())
        return;
    // Both callouts are hidden first, so an old result does not stay on screen during the new
    // check.
    m_result->hide();
    m_failure->hide();
    const std::optional<ConnectionProfile> profile = m_context.store.getDefaultProfile();
    // The profile's URL wins only when it is non-blank after trimming: "  " or a missing default
    // profile both give defaultFiscalUrl().
    m_url = profile && !profile->orvalafiscalUrl.trimmed().isEmpty() ? profile->orvalafiscalUrl.trimmed()
                                                                     : CertificateView::defaultFiscalUrl();
    m_check->start(m_uf->currentText(), m_url);
}

void SefazView::showOutcome(const ServiceCheckOutcome &outcome)
{
    using Kind = ServiceCheckOutcome::Kind;
    // Online and offline answers both go to the result callout; only the tone and mark differ.
    if (outcome.kind == Kind::Answered) {
        m_result->setTone(outcome.online ? Tone::Success : Tone::Danger);
        m_result->setTitle(QStringLiteral("%1 SEFAZ %2 — %3")
                               .arg(outcome.online ? QStringLiteral("✓") : QStringLiteral("✕"), outcome.uf,
                                    outcome.online ? QStringLiteral("Online") : QStringLiteral("Offline")));
        // The "Consultado" time is taken locally when the answer is shown, not from the reply.
        const QString when = QLocale(QLocale::Portuguese, QLocale::Brazil)
                                 .toString(QDateTime::currentDateTime(), QStringLiteral("dd/MM/yyyy HH:mm:ss"));
        m_result->setText(QStringLiteral("cStat: %1\nMotivo: %2\nConsultado: %3")
                              .arg(QString::number(outcome.cStat), outcome.motive, when));
        m_result->show();
        return;
    }
    QString text;
    switch (outcome.kind) {
    case Kind::TimedOut:
        text = QStringLiteral("Timeout (40s) — sem resposta do servidor.\nURL OrvalaFiscal: %1\nVerifique se "
                              "OrvalaFiscal está rodando e se o certificado está configurado.")
                   .arg(m_url);
        break;
    // For example, status "403" with an empty message gives "[403] Sem mensagem de erro".
    case Kind::Refused:
        text = QStringLiteral("[%1] %2").arg(
            outcome.status, outcome.message.isEmpty() ? QStringLiteral("Sem mensagem de erro") : outcome.message);
        break;
    // Every other non-answered kind uses the check's error text, or a generic message when that
    // text is empty.
    default:
        text = outcome.error.isEmpty() ? QStringLiteral("Falha na comunicação com o servidor") : outcome.error;
        break;
    }
    m_failure->setText(text);
    m_failure->show();
}

} // namespace orvala::setup

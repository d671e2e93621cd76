/*
 * Builds the close-register dialog from one session object: four read-only figure cards, an amount
 * field preset to the session total, and a submit path that asks for confirmation before sending
 * caixaFechar. The session is kept in m_session and is the only source of the code that is sent
 * and of the draft key. assumedSession lets a caller build such an object from a register when no
 * session is at hand. Success emits closed(), while the failure text is handed to save().
 */
#include "ui/sales/cashclosedialog.h"

#include "ui/shell/widgets/amountfield.h"
#include "ui/shell/widgets/badge.h"
#include "ui/shell/widgets/confirmation.h"
#include "ui/shell/widgets/formatters.h"
#include "ui/shell/widgets/formdraft.h"
#include "ui/shell/widgets/jsontablemodel.h"
#include "ui/shell/widgets/jsontext.h"
#include "ui/shell/widgets/serveranswer.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace orvala::sales {

QJsonObject CashCloseDialog::assumedSession(const QJsonObject &cashRegister)
{
    // Only cod, codemp and the register fields come from real data; dates and names are "—" and
    // amounts 0, so the cards show dashes and zero money and the amount field starts at 0. cod is
    // taken from codctrlcx_aberto, which the close request then sends as codctrlcx.
    return QJsonObject{{QStringLiteral("cod"), cashRegister.value(u"codctrlcx_aberto")},
                       {QStringLiteral("status"), QStringLiteral("A")},
                       {QStringLiteral("codemp"), cashRegister.value(u"codemp")},
                       {QStringLiteral("codcx"), cashRegister.value(u"cod")},
                       {QStringLiteral("nomecx"), cashRegister.value(u"nome")},
                       {QStringLiteral("dtabrt"), QStringLiteral("—")},
                       {QStringLiteral("nomerspbrt"), QStringLiteral("—")},
                       {QStringLiteral("vlrabrt"), 0},
                       {QStringLiteral("vlrfchm"), 0},
                       {QStringLiteral("vlrtot"), 0}};
}

CashCloseDialog::CashCloseDialog(CommandCatalogue &catalogue, const QJsonObject &session, QWidget *parent)
    : FormDialog(QStringLiteral("Fechar Caixa"), json::text(session.value(u"nomecx")), QStringLiteral("Fechar Caixa"),
                 parent),
      m_catalogue(catalogue), m_session(session)
{
    setObjectName(QStringLiteral("cashCloseDialog"));
    const QString responsible = json::text(session.value(u"nomerspbrt"));
    // Caption and value pairs in display order; index i lands at row i / 2, column i % 2, so the
    // four boxes form a 2×2 grid with Abertura and Responsável on top.
    const QList<std::pair<QString, QString>> boxes = {
        {QStringLiteral("Abertura"), json::text(session.value(u"dtabrt"))},
        {QStringLiteral("Responsável"), json::orDash(responsible)},
        {QStringLiteral("Total Movim."), fmt::money(fmt::number(session.value(u"vlrtot")))},
        {QStringLiteral("Vlr. Abertura"), fmt::money(fmt::number(session.value(u"vlrabrt")))},
    };
    auto *grid = new QGridLayout;
    for (int i = 0; i < boxes.size(); ++i) {
        auto *box = new QFrame(this);
        box->setProperty("role", QStringLiteral("card"));
        auto *layout = new QVBoxLayout(box);
        QLabel *caption = plainLabel(boxes[i].first, box);
        caption->setProperty("tone", QStringLiteral("muted"));
        caption->setProperty("textSize", QStringLiteral("small"));
        layout->addWidget(caption);
        // Each value label gets a numbered object name, closeBox0 to closeBox3, in list order.
        layout->addWidget(plainLabel(boxes[i].second, box, QStringLiteral("closeBox%1").arg(i)));
        grid->addWidget(box, i / 2, i % 2);
    }
    body()->addLayout(grid);

    m_amount = new AmountField(this);
    m_amount->setObjectName(QStringLiteral("closeAmount"));
    // The counted amount starts at the session's movement total, so submitting it unchanged sends
    // vlrtot as vlrfchm.
    m_amount->setValue(fmt::number(session.value(u"vlrtot")));
    addField(QStringLiteral("Valor em Caixa (Fechamento)"), m_amount);

    // The draft record is taken from the session code, not from the register code.
    keepDraft(FormDraft::recordOf(m_session.value(u"cod")));
    // Submitting only opens the confirmation; the request goes out once the operator confirms, and
    // the amount is read at that moment rather than at submit time.
    connect(this, &FormDialog::submitted, this, [this] {
        const QString name = json::text(m_session.value(u"nomecx"));
        Confirmation::ask(this, QStringLiteral("Confirma o fechamento do caixa \"%1\"?").arg(name), [this] {
            const QJsonObject params{{QStringLiteral("codctrlcx"), m_session.value(u"cod")},
                                     {QStringLiteral("vlrfchm"), m_amount->value()}};
            // closed() is emitted only from the success callback that save() runs; the error text
            // is used when the request fails.
            save(m_catalogue.caixaFechar(params), QStringLiteral("Fechando..."), QStringLiteral("Erro ao fechar caixa"),
                 [this](const ServerAnswer &) { Q_EMIT closed(); });
        });
    });
}

} // namespace orvala::sales

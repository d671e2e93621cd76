// CashRegistersView, part two: the register cards and what their buttons do
// (open, close, edit, delete, history).

#include "ui/sales/cashclosedialog.h"
#include "ui/sales/cashopendialog.h"
#include "ui/sales/cashregisterdialog.h"
#include "ui/sales/cashregistersview.h"
#include "ui/services/commandcatalogue.h"
#include "ui/services/whenready.h"
#include "ui/shell/theme/icons.h"
#include "ui/shell/widgets/badge.h"
#include "ui/shell/widgets/confirmation.h"
#include "ui/shell/widgets/datefield.h"
#include "ui/shell/widgets/formatters.h"
#include "ui/shell/widgets/jsontablemodel.h"
#include "ui/shell/widgets/jsontext.h"
#include "ui/shell/widgets/pagedlist.h"
#include "ui/shell/widgets/serveranswer.h"
#include "ui/shell/widgets/toasthost.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

namespace orvala::sales {

namespace {

using json::text;

// Open means codctrlcx_aberto is present, non-null and gives non-empty text; the card's border,
// badge, main button and the close path all follow this test.
bool isOpen(const QJsonObject &cashRegister)
{
    const QJsonValue open = cashRegister.value(u"codctrlcx_aberto");
    return !open.isNull() && !open.isUndefined() && !json::text(open).isEmpty();
}

// Builds the small ghost buttons of each card, with the icon tinted in the application palette's
// button-text colour at the moment of creation.
QPushButton *iconButton(const QString &icon, const QString &tip, const QString &name, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(name);
    button->setIcon(icons::icon(icon, QApplication::palette().color(QPalette::ButtonText)));
    button->setToolTip(tip);
    button->setProperty("variant", QStringLiteral("ghost"));
    return button;
}

} // namespace

// Compares the register's codctrlcx_aberto with the cod of each loaded session, both read through
// json::text; returns an empty object when the register has no open code or its session is not in
// m_sessions.
QJsonObject CashRegistersView::openSessionOf(const QJsonObject &cashRegister) const
{
    const QString code = text(cashRegister, "codctrlcx_aberto");
    if (code.isEmpty())
        return {};
    for (const QJsonValue &v : m_sessions) {
        if (text(v.toObject(), "cod") == code)
            return v.toObject();
    }
    return {};
}

QWidget *CashRegistersView::card(const QJsonObject &cashRegister)
{
    const bool open = isOpen(cashRegister);
    auto *frame = new QFrame(m_cardsHost);
    // The object name carries the register code, e.g. registerCard_3, so the stylesheet below
    // targets this frame alone.
    frame->setObjectName(u"registerCard_" + text(cashRegister, "cod"));
    frame->setProperty("role", QStringLiteral("card"));
    // Only open registers get the green border.
    if (open)
        frame->setStyleSheet(QStringLiteral("QFrame#%1 { border: 1px solid %2; }")
                                 .arg(frame->objectName(), shadeColour(QStringLiteral("green")).name()));
    auto *layout = new QVBoxLayout(frame);

    auto *head = new QHBoxLayout;
    auto *names = new QVBoxLayout;
    QLabel *name = plainLabel(text(cashRegister, "nome"), frame, QStringLiteral("cardName"));
    name->setStyleSheet(QStringLiteral("font-weight: 600;"));
    names->addWidget(name);
    const QString opening = CashRegisterDialog::timeOf(text(cashRegister, "hrsabtr"));
    // The hours line shows only when an opening hour exists; a missing closing hour leaves "08:00
    // – " with nothing after the dash.
    if (!opening.isEmpty()) {
        QLabel *hours =
            plainLabel(opening + QStringLiteral(" – ") + CashRegisterDialog::timeOf(text(cashRegister, "hrsfecha")),
                       frame, QStringLiteral("cardHours"));
        hours->setProperty("tone", QStringLiteral("muted"));
        names->addWidget(hours);
    }
    head->addLayout(names, 1);
    auto *badge = new Badge(open ? QStringLiteral("ABERTO") : QStringLiteral("FECHADO"),
                            open ? QStringLiteral("green") : QStringLiteral("gray"), frame);
    badge->setObjectName(QStringLiteral("cardBadge"));
    head->addWidget(badge, 0, Qt::AlignTop);
    layout->addLayout(head);

    // An open register whose session is not in m_sessions still shows ABERTO and Fechar Caixa,
    // only without the movement box.
    const QJsonObject session = open ? openSessionOf(cashRegister) : QJsonObject();
    if (!session.isEmpty()) {
        auto *box = new QFrame(frame);
        box->setObjectName(QStringLiteral("cardMovement"));
        box->setProperty("role", QStringLiteral("card"));
        auto *boxLayout = new QVBoxLayout(box);
        QLabel *caption = plainLabel(QStringLiteral("Movimentação atual"), box);
        caption->setProperty("textSize", QStringLiteral("small"));
        caption->setProperty("tone", QStringLiteral("muted"));
        boxLayout->addWidget(caption);
        boxLayout->addWidget(
            plainLabel(fmt::money(fmt::number(session.value(u"vlrtot"))), box, QStringLiteral("cardTotal")));
        QLabel *since = plainLabel(QStringLiteral("Abertura: ") + fmt::dateTime(text(session, "dtabrt")), box,
                                   QStringLiteral("cardSince"));
        since->setProperty("tone", QStringLiteral("secondary"));
        boxLayout->addWidget(since);
        layout->addWidget(box);
    }

    layout->addStretch(); // cards of one row share their height; the buttons sit at the bottom
    auto *buttons = new QHBoxLayout;
    auto *main = new QPushButton(open ? QStringLiteral("Fechar Caixa") : QStringLiteral("Abrir Caixa"), frame);
    main->setObjectName(open ? QStringLiteral("cardClose") : QStringLiteral("cardOpen"));
    main->setProperty("variant", open ? QStringLiteral("danger") : QStringLiteral("primary"));
    // open is captured as it was when the card was built, so the button keeps that action until
    // the cards are rebuilt.
    connect(main, &QPushButton::clicked, this,
            [this, cashRegister, open] { open ? closeRegister(cashRegister) : openRegister(cashRegister); });
    QPushButton *history =
        iconButton(QStringLiteral("clipboard"), QStringLiteral("Histórico"), QStringLiteral("cardHistory"), frame);
    QPushButton *edit = iconButton(QStringLiteral("edit"), QStringLiteral("Editar"), QStringLiteral("cardEdit"), frame);
    QPushButton *remove =
        iconButton(QStringLiteral("trash"), QStringLiteral("Excluir"), QStringLiteral("cardDelete"), frame);
    connect(history, &QPushButton::clicked, this, [this, cashRegister] { showHistoryOf(cashRegister); });
    connect(edit, &QPushButton::clicked, this, [this, cashRegister] { editRegister(cashRegister); });
    connect(remove, &QPushButton::clicked, this, [this, cashRegister] { deleteRegister(cashRegister); });
    buttons->addWidget(main, 1);
    buttons->addWidget(history);
    buttons->addWidget(edit);
    buttons->addWidget(remove);
    layout->addLayout(buttons);
    return frame;
}

FormDialog *CashRegistersView::openDialog() const
{
    return m_dialog.data();
}

// Every dialog of this view goes through here: it is deleted on close and remembered in m_dialog,
// which openDialog() reads. open() shows it window-modal and returns at once, so results arrive
// only through the signals connected before this call.
void CashRegistersView::showDialog(FormDialog *dialog)
{
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_dialog = dialog;
    dialog->open();
}

void CashRegistersView::toast(const QString &message)
{
    // Success toasts are dropped when no toast host is set.
    if (m_toasts)
        m_toasts->success(message);
}

void CashRegistersView::openRegister(const QJsonObject &cashRegister)
{
    // After a successful opening both the cards and the history reload, since the new session
    // shows in each.
    auto *dialog = new CashOpenDialog(m_catalogue, cashRegister, this);
    connect(dialog, &CashOpenDialog::opened, this, [this] {
        toast(QStringLiteral("Caixa aberto"));
        reloadRegisters();
        reloadHistory();
    });
    showDialog(dialog);
}

void CashRegistersView::closeRegister(const QJsonObject &cashRegister)
{
    // Fast path: the session is already among the loaded ones.
    const QJsonObject session = openSessionOf(cashRegister);
    if (!session.isEmpty()) {
        showCloseDialog(session);
        return;
    }
    if (m_fetchingOpen)
        return; // already asking
    // The shared list may hold a filtered history: ask for the open sessions.
    const quint64 ticket = m_sessionLoads.next();
    // The ticket marks this load as the newest, so a session list from an older request that lands
    // later cannot overwrite it; refresh() runs once with the flag set and again after it clears.
    m_fetchingOpen = true;
    refresh();
    // Asks only for sessions with status A.
    whenReady(this, m_catalogue.caixaCtrlListar(QJsonObject{{QStringLiteral("status"), QStringLiteral("A")}}),
              [this, ticket, cashRegister](const Result<QJsonValue> &result) {
                  m_fetchingOpen = false;
                  const ServerAnswer answer = ServerAnswer::from(result);
                  // The fetched list replaces m_sessions only on success and only if no newer load
                  // began meanwhile; in every case a close dialog still opens.
                  if (answer.ok() && m_sessionLoads.isCurrent(ticket))
                      setSessions(answer.list(QStringLiteral("sessoes")));
                  refresh();
                  const QJsonObject found = openSessionOf(cashRegister);
                  // When the session is still not found, or the request failed, the dialog opens
                  // on assumedSession: the register's open code with zero figures, so the close
                  // can still be sent.
                  showCloseDialog(found.isEmpty() ? CashCloseDialog::assumedSession(cashRegister) : found);
              });
}

void CashRegistersView::showCloseDialog(const QJsonObject &session)
{
    auto *dialog = new CashCloseDialog(m_catalogue, session, this);
    // Closing reloads both lists, since the register turns FECHADO and the session moves into the
    // history.
    connect(dialog, &CashCloseDialog::closed, this, [this] {
        toast(QStringLiteral("Caixa fechado"));
        reloadRegisters();
        reloadHistory();
    });
    showDialog(dialog);
}

void CashRegistersView::editRegister(const QJsonObject &cashRegister)
{
    auto *dialog = new CashRegisterDialog(m_catalogue, cashRegister, this);
    // Saving a register reloads only the cards; the history is left as it is.
    connect(dialog, &CashRegisterDialog::saved, this, [this] {
        toast(QStringLiteral("Caixa salvo"));
        reloadRegisters();
    });
    showDialog(dialog);
}

void CashRegistersView::deleteRegister(const QJsonObject &cashRegister)
{
    const QJsonValue cod = cashRegister.value(u"cod");
    // Nothing is sent until the operator confirms.
    Confirmation::ask(this, QStringLiteral("Excluir o caixa \"%1\"?").arg(text(cashRegister, "nome")), [this, cod] {
        whenReady(this, m_catalogue.caixaExcluir(cod), [this](const Result<QJsonValue> &result) {
            const ServerAnswer answer = ServerAnswer::from(result, QStringLiteral("Erro ao excluir caixa"));
            // A refused or failed deletion shows an error toast when a toast host exists.
            if (!answer.ok() && m_toasts)
                m_toasts->error(answer.errorText());
            if (result.ok) // whatever the status: a refused deletion stays in the reloaded list
                reloadRegisters();
        });
    });
}

// Resets the history filters and loads once: the status combo goes back to its first entry and
// both dates are cleared.
void CashRegistersView::showHistoryOf(const QJsonObject &)
{
    // Every filter emptied, then one load.
    auto *status = m_history->findChild<QComboBox *>(QStringLiteral("listCombo0"));
    auto *start = m_history->findChild<DateField *>(QStringLiteral("listStartDate"));
    auto *end = m_history->findChild<DateField *>(QStringLiteral("listEndDate"));
    {
        // Signals are blocked while the three filters change, so none of their change signals
        // fires for these edits; the blockers end at the closing brace, before the load below.
        const QSignalBlocker blockStatus(status), blockStart(start), blockEnd(end);
        status->setCurrentIndex(0);
        start->clearDate();
        end->clearDate();
    }
    // When the history tab is already current the reload is called directly; otherwise
    // showTab(Historico) is called and no reload is made here.
    if (m_tabs->currentIndex() == Historico)
        reloadHistory();
    else
        showTab(Historico);
}

} // namespace orvala::sales

/*
 * Builds the bank reconciliation page and drives its whole cycle: statement bytes are parsed on a
 * worker thread into `m_transactions`, `runCompare` sends them with the chosen account to
 * `conciliacaoComparar`, and the answer is kept in `m_result`, tagged with that account. `refresh`
 * is the single place that turns this state into widgets: it fills the stat cards and flattens the
 * result into the rows of the three lists, which sit in a stack. The import and reconcile actions
 * reuse `m_resultAccount` and start a fresh comparison from their own answers. A read ticket lets
 * a newer file override an older parse that is still running.
 */
#include "ui/finance/reconciliationview.h"

#include "statement/statementimport.h"
#include "ui/finance/financetexts.h"
#include "ui/services/whenready.h"
#include "ui/shell/widgets/filedropzone.h"
#include "ui/shell/widgets/formatters.h"
#include "ui/shell/widgets/jsontext.h"
#include "ui/shell/widgets/labels.h"
#include "ui/shell/widgets/listcolumns.h"
#include "ui/shell/widgets/loadslot.h"
#include "ui/shell/widgets/pagedlist.h"
#include "ui/shell/widgets/statcard.h"
#include "ui/shell/widgets/toasthost.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>

namespace orvala::finance {

namespace {

// Maps a group to its position among the cards, the lists and the stack pages. This relies on the
// enum order (Matches, Bank, Books) matching the order in which the cards and lists are created.
int index(ReconciliationView::Group group)
{
    return static_cast<int>(group);
}

// Zero counts as a credit, so it shows in the success tone.
Tone signTone(double amount)
{
    return amount >= 0 ? Tone::Success : Tone::Danger;
}

// The "Tipo" badge, read from `field` (a signed amount, or a C/D code).
JsonColumn typeColumn(const QString &field, bool fromType)
{
    // `in` is true for a credit. With `fromType` set, only the exact code "C" counts as a credit,
    // so a missing or different code is a debit. Otherwise the amount's sign decides: a trnamt of
    // -120.5 gives "D" in Danger, and 0 gives "C".
    const auto in = [field, fromType](const QJsonObject &r) {
        return fromType ? json::text(r.value(field)) == u"C" : fmt::number(r.value(field)) >= 0;
    };
    JsonColumn c = col::computed(
        QStringLiteral("Tipo"), QStringLiteral("tipo"),
        [in](const QJsonObject &r) { return in(r) ? QStringLiteral("C") : QStringLiteral("D"); }, ColumnKind::Badge);
    c.tone = [in](const QJsonObject &r) { return in(r) ? Tone::Success : Tone::Danger; };
    return c;
}

// The value is shown without its sign, because the sign is carried by the Tipo badge. The tone
// comes from the C/D code in `typeField` when one is given, and from the amount's sign otherwise.
// For example, vlr 80 with tiplnc "D" shows as 80 in Danger.
JsonColumn valueColumn(const QString &field, const QString &typeField = {})
{
    JsonColumn c = col::money(QStringLiteral("Valor"), field);
    // A trnamt of -150 is displayed as the money text for 150.
    c.format = [field](const QJsonObject &r) { return fmt::money(std::abs(fmt::number(r.value(field)))); };
    c.tone = [field, typeField](const QJsonObject &r) {
        if (!typeField.isEmpty())
            return json::text(r.value(typeField)) == u"C" ? Tone::Success : Tone::Danger;
        return signTone(fmt::number(r.value(field)));
    };
    return c;
}

// A history with the start of its complement: "Aluguel · Galpão de março".
QString historyText(const QJsonObject &r, int length)
{
    // The complement is cut to `length` characters. With nomehistp "Aluguel" and a long histcmp,
    // the matches list shows "Aluguel · " followed by the first 40 characters of the complement.
    const QString name = json::text(r, "nomehistp");
    const QString extra = json::text(r, "histcmp").left(length);
    // With no complement, the history name stands alone, or a dash when it is empty too. With only
    // a complement, that is shown without the separator.
    if (extra.isEmpty())
        return json::orDash(name);
    return name.isEmpty() ? extra : name + QStringLiteral(" · ") + extra;
}

// Holds the settings shared by the three lists. The list holds the whole result of one comparison,
// so it neither pages nor searches. `noneText` is the summary for zero, so an empty matches list
// reads "0 par(es)".
ListSpec groupSpec(const QString &title, const QString &emptyText, std::function<QString(int)> summary)
{
    ListSpec spec;
    spec.title = title;
    spec.noneText = summary(0);
    spec.emptyText = emptyText;
    spec.errorFallback = QStringLiteral("Erro");
    spec.paging = ListSpec::Paging::Unpaged;
    spec.search = ListSpec::Search::None;
    spec.summary = std::move(summary);
    spec.refreshText = QStringLiteral("Comparar novamente");
    spec.placeholderRows = 6;
    return spec;
}

} // namespace

ReconciliationView::ReconciliationView(CommandCatalogue &catalogue, QPointer<ToastHost> toasts, QWidget *parent)
    : QWidget(parent), m_catalogue(catalogue), m_toasts(std::move(toasts))
{
    setObjectName(QStringLiteral("reconciliationView"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);
    auto *title = plainLabel(QStringLiteral("Conciliação Bancária"), "viewTitle", this);
    title->setProperty("textSize", QStringLiteral("title"));
    layout->addWidget(title);

    auto *top = new QHBoxLayout;
    // Files larger than kMaxFileBytes (50 MiB) are refused by the drop zone and reach `setError`
    // through `refused`.
    m_drop = new FileDropZone(FileKind::statement(), this);
    m_drop->setObjectName(QStringLiteral("statementDrop"));
    m_drop->setMaxBytes(kMaxFileBytes);
    m_drop->setIdleText(QStringLiteral("Arraste o extrato bancário aqui"),
                        QStringLiteral("OFX (todos os bancos BR) ou CSV · clique para selecionar"));
    top->addWidget(m_drop, 2);
    auto *side = new QVBoxLayout;
    side->addWidget(plainLabel(QStringLiteral("Conta Caixa/Banco *"), "accountLabel", this, "secondary"));
    m_account = new QComboBox(this);
    m_account->setObjectName(QStringLiteral("reconcileAccount"));
    // Item data 0 means no account: `chosenAccount()` then returns 0, which keeps the compare
    // button disabled and makes `runCompare` stop.
    m_account->addItem(QStringLiteral("Selecione a conta…"), 0);
    side->addWidget(m_account);
    side->addWidget(plainLabel(QStringLiteral("Histórico padrão p/ importar"), "historyLabel", this, "secondary"));
    m_history = new QComboBox(this);
    m_history->setObjectName(QStringLiteral("reconcileHistory"));
    // Item data 0 means no default history: `import` only sends `idhistp` when the chosen value is
    // above zero.
    m_history->addItem(QStringLiteral("Sem categoria"), 0);
    side->addWidget(m_history);
    m_compare = new QPushButton(QStringLiteral("Comparar com o Sistema"), this);
    m_compare->setObjectName(QStringLiteral("reconcileCompare"));
    m_compare->setProperty("variant", QStringLiteral("primary"));
    side->addWidget(m_compare);
    side->addStretch();
    top->addLayout(side, 1);
    layout->addLayout(top);

    m_infoLabel = plainLabel({}, "reconcileInfo", this, "secondary");
    m_infoLabel->setWordWrap(true);
    m_infoLabel->hide();
    layout->addWidget(m_infoLabel);
    m_errorLabel = plainLabel({}, "reconcileError", this);
    m_errorLabel->setProperty("role", QStringLiteral("error"));
    m_errorLabel->setWordWrap(true);
    m_errorLabel->hide();
    layout->addWidget(m_errorLabel);

    m_groups = new QWidget(this);
    m_groups->setObjectName(QStringLiteral("reconcileGroups"));
    auto *groups = new QVBoxLayout(m_groups);
    groups->setContentsMargins(0, 0, 0, 0);
    m_cards = addStatCardRow(groups, m_groups,
                             {{QStringLiteral("✅ Matches Automáticos"), QStringLiteral("matchesCard"), Tone::Success,
                               QStringLiteral("banco ↔ sistema · prontos p/ conciliar")},
                              {QStringLiteral("🏦 Apenas no Banco"), QStringLiteral("bankCard"), Tone::Warning,
                               QStringLiteral("não estão no sistema · importar")},
                              {QStringLiteral("📋 Apenas no Sistema"), QStringLiteral("booksCard"), Tone::Danger,
                               QStringLiteral("não aparecem no extrato · revisar")}});
    // Card i is cast directly to `Group`, which works because the cards are listed in enum order.
    for (int i = 0; i < m_cards.size(); ++i) {
        m_cards.at(i)->setClickable(true);
        connect(m_cards.at(i), &StatCard::clicked, this, [this, i] { setGroup(static_cast<Group>(i)); });
    }

    // Matches: one row per pair, flattened (the bank line's fields and the
    // posting's under "sistema_…").
    ListSpec matches = groupSpec(QStringLiteral("Matches Automáticos"), QStringLiteral("Nenhum match automático"),
                                 [](int n) { return QStringLiteral("%1 par(es)").arg(n); });
    // The matches rows get `sistema_id` when `refresh` flattens each pair, so the posting's id
    // identifies the row.
    matches.idField = QStringLiteral("sistema_id");
    JsonColumn bankMemo = col::computed(QStringLiteral("Banco — Descrição"), QStringLiteral("memo"),
                                        [](const QJsonObject &r) { return json::textOrDash(r, "memo"); });
    bankMemo.stretch = true;
    JsonColumn booksHistory = col::computed(QStringLiteral("Sistema — Histórico"), QStringLiteral("nomehistp"),
                                            [](const QJsonObject &r) { return historyText(r, 40); });
    booksHistory.stretch = true;
    JsonColumn matched = col::computed(
        QStringLiteral("Status"), QStringLiteral("sistema_id"),
        [](const QJsonObject &) { return QStringLiteral("Match ✓"); }, ColumnKind::Badge);
    matched.tone = [](const QJsonObject &) { return Tone::Success; };
    matches.columns = {col::date(QStringLiteral("Data"), QStringLiteral("dtposted")),
                       bankMemo,
                       booksHistory,
                       typeColumn(QStringLiteral("trnamt"), false),
                       valueColumn(QStringLiteral("trnamt")),
                       matched};
    matches.exportName = QStringLiteral("conciliacao-matches");
    matches.actionText = QStringLiteral("Conciliar Todos");
    matches.actionIcon = QStringLiteral("check");
    matches.action = [this] { reconcileAll(); };

    ListSpec bank =
        groupSpec(QStringLiteral("Apenas no Banco"), QStringLiteral("Todas as transações foram encontradas no sistema"),
                  [](int n) { return QStringLiteral("%1 transação(ões)").arg(n); });
    // Bank-only lines have no id of their own. `refresh` numbers them 0, 1, 2… in `row`, and this
    // is used as the list's id.
    bank.idField = QStringLiteral("row");
    JsonColumn memo = col::computed(QStringLiteral("Descrição (extrato)"), QStringLiteral("memo"),
                                    [](const QJsonObject &r) { return json::textOrDash(r, "memo"); });
    memo.stretch = true;
    bank.columns = {col::date(QStringLiteral("Data"), QStringLiteral("dtposted")), memo,
                    typeColumn(QStringLiteral("trnamt"), false), valueColumn(QStringLiteral("trnamt")), col::actions()};
    RowAction importRow(QStringLiteral("import"), QStringLiteral("download"),
                        QStringLiteral("Importar este lançamento"), Tone::Warning);
    importRow.run = [this](const QJsonObject &r) {
        // The row is copied so that the `row` number added for the list can be removed before the
        // line is sent for import.
        QJsonObject line = r;
        line.remove(QStringLiteral("row"));
        importOne(line);
    };
    // The row's import button stays disabled while any of the three action slots is loading.
    // `refresh` re-evaluates this through `refreshRowActions`.
    importRow.busy = [this](const QJsonObject &) { return isBusy(); };
    bank.rowActions = {importRow};
    bank.exportName = QStringLiteral("conciliacao-apenas-banco");
    bank.actionText = QStringLiteral("Importar Todos");
    bank.actionIcon = QStringLiteral("download");
    bank.action = [this] { importAll(); };

    ListSpec books =
        groupSpec(QStringLiteral("Apenas no Sistema"),
                  QStringLiteral("Todos os lançamentos do sistema foram encontrados no extrato"), [](int n) {
                      return QStringLiteral("%1 lançamento(s) · Verifique lançamentos que não estão no "
                                            "extrato do banco")
                          .arg(n);
                  });
    books.idField = QStringLiteral("id");
    JsonColumn history = col::computed(QStringLiteral("Histórico"), QStringLiteral("nomehistp"),
                                       [](const QJsonObject &r) { return historyText(r, 30); });
    history.stretch = true;
    // The postings only in the books come as the server sends them. Their type is a C/D code in
    // tiplnc, which also sets the tone of the value column.
    books.columns = {col::date(QStringLiteral("Data"), QStringLiteral("dtalnc")),
                     history,
                     col::name(QStringLiteral("Conta"), QStringLiteral("nomecnt")),
                     typeColumn(QStringLiteral("tiplnc"), true),
                     valueColumn(QStringLiteral("vlr"), QStringLiteral("tiplnc")),
                     col::status(QStringLiteral("Status"), QStringLiteral("status"), postingStatuses())};
    books.exportName = QStringLiteral("conciliacao-apenas-sistema");

    m_stack = new QStackedWidget(m_groups);
    int n = 0;
    // The lists are built in Group order. Each spec is moved into its list, so the local specs are
    // not used after this loop.
    for (ListSpec *spec : {&matches, &bank, &books}) {
        m_lists[n] = new PagedList(m_catalogue, std::move(*spec), m_stack);
        m_lists[n]->setObjectName(QStringLiteral("reconcileList%1").arg(n));
        // A list's "Comparar novamente" button goes through `compare`, so it obeys the same guards
        // as the main button.
        connect(m_lists[n], &PagedList::refreshRequested, this, &ReconciliationView::compare);
        m_stack->addWidget(m_lists[n]);
        ++n;
    }
    groups->addWidget(m_stack, 1);
    layout->addWidget(m_groups, 1);
    // The groups stay hidden until `refresh` sees a result that has a `resumo` object.
    m_groups->hide();
    layout->addStretch();

    connect(m_drop, &FileDropZone::readingChanged, this, [this](bool reading) {
        // A new file drops the previous one's groups at once.
        if (reading) {
            // Bumping the ticket makes the callback of any parse still running ignore its result.
            ++m_readTicket;
            m_transactions = {};
            clearResult();
            setError({});
            setInfo({});
        }
    });
    connect(m_drop, &FileDropZone::refused, this, [this](const QString &reason) { setError(reason); });
    connect(m_drop, &FileDropZone::fileReady, this, &ReconciliationView::readFile);
    connect(m_compare, &QPushButton::clicked, this, &ReconciliationView::compare);
    // Choosing the account the result belongs to keeps the result. Any other choice drops it, and
    // because `clearResult` zeroes `m_resultAccount`, switching back later does not bring the
    // result back.
    connect(m_account, &QComboBox::currentIndexChanged, this, [this] {
        if (chosenAccount() != m_resultAccount)
            clearResult();
        refresh();
    });

    // All three action slots feed `isBusy`. A change in their loading state re-runs `refresh`, and
    // a failure shows its text in the error label.
    m_compareSlot = new LoadSlot(this, QStringLiteral("Erro"));
    m_importSlot = new LoadSlot(this, QStringLiteral("Erro"));
    m_reconcileSlot = new LoadSlot(this, QStringLiteral("Erro"));
    for (LoadSlot *slot : {m_compareSlot, m_importSlot, m_reconcileSlot}) {
        connect(slot, &LoadSlot::loadingChanged, this, &ReconciliationView::refresh);
        connect(slot, &LoadSlot::failed, this, [this](const QString &error) { setError(error); });
    }

    m_accountsSlot = new LoadSlot(this);
    // The accounts are appended after the placeholder item, with the server's `id` as item data.
    // The histories below use `cod` instead.
    m_accountsSlot->load([this] { return m_catalogue.cntfinListar(); },
                         [this](const ServerAnswer &answer) {
                             for (const QJsonValue &v : answer.list(QStringLiteral("items")))
                                 m_account->addItem(json::text(v.toObject(), "nome"),
                                                    v[QStringLiteral("id")].toInteger());
                         });
    m_historiesSlot = new LoadSlot(this);
    m_historiesSlot->load([this] { return m_catalogue.histpadListar(); },
                          [this](const ServerAnswer &answer) {
                              for (const QJsonValue &v : answer.list(QStringLiteral("items")))
                                  m_history->addItem(json::text(v.toObject(), "nome"),
                                                     v[QStringLiteral("cod")].toInteger());
                          });
    // At start there is no account and no transactions, so this leaves Compare disabled and the
    // groups hidden.
    refresh();
}

QString ReconciliationView::readInfo(const QJsonObject &statement)
{
    // For 12 lines in a file of format "ofx", this gives "12 transação(ões) lidas (… a …) —
    // formato: OFX".
    return QStringLiteral("%1 transação(ões) lidas (%2 a %3) — formato: %4")
        .arg(statement.value(QStringLiteral("transactions")).toArray().size())
        .arg(json::text(statement, "dtstart"), json::text(statement, "dtend"),
             json::text(statement, "format").toUpper());
}

QString ReconciliationView::compareInfo(const QJsonObject &resumo)
{
    // A total missing from `resumo` shows as 0.
    return QStringLiteral("%1 match(es) automático(s) · %2 só no banco · %3 só no sistema")
        .arg(resumo.value(QStringLiteral("tot_matches")).toInteger())
        .arg(resumo.value(QStringLiteral("tot_somente_banco")).toInteger())
        .arg(resumo.value(QStringLiteral("tot_somente_sistema")).toInteger());
}

void ReconciliationView::readFile(const QString &fileName, const QByteArray &bytes)
{
    Q_UNUSED(fileName);
    // The ticket taken here is compared in the callback, so only the most recent file's parse is
    // applied.
    const quint64 ticket = ++m_readTicket;
    m_transactions = {};
    clearResult();
    setError({});
    setInfo({});
    m_reading = true;
    refresh();
    // Reading a large statement takes a while: off the UI thread.
    whenReady(this, QtConcurrent::run([bytes] {
                  return statement::statementResultToJson(statement::readStatementFile(bytes));
              }),
              [this, ticket](const QJsonObject &read) {
                  // A stale parse returns here without touching any state.
                  if (ticket != m_readTicket)
                      return;
                  m_reading = false;
                  QStringList errors;
                  for (const QJsonValue &e : read.value(QStringLiteral("errors")).toArray())
                      errors << e.toString();
                  const QJsonArray lines = read.value(QStringLiteral("transactions")).toArray();
                  // Any parse error wins: the lines are then not kept, even if some were read, so
                  // Compare stays disabled. Several errors are joined with " | ".
                  if (!errors.isEmpty())
                      setError(errors.join(QStringLiteral(" | ")));
                  else if (lines.isEmpty())
                      setError(QStringLiteral("Nenhuma transação encontrada no arquivo."));
                  else {
                      m_transactions = lines;
                      setInfo(readInfo(read));
                  }
                  refresh();
              });
}

qint64 ReconciliationView::chosenAccount() const
{
    // Returns the item data of the current entry, which is 0 for the placeholder.
    return m_account->currentData().toLongLong();
}

bool ReconciliationView::isBusy() const
{
    return m_compareSlot->isLoading() || m_importSlot->isLoading() || m_reconcileSlot->isLoading();
}

void ReconciliationView::compare()
{
    // Only user-triggered comparisons are guarded. The import and reconcile callbacks call
    // `runCompare` directly while their slot still reports loading.
    if (isBusy() || m_reading)
        return;
    runCompare();
}

// The comparison itself; after an import or a reconciliation it runs from
// their answer, while their own slot still counts as busy.
void ReconciliationView::runCompare()
{
    const qint64 account = chosenAccount();
    if (account <= 0) {
        setError(QStringLiteral("Selecione a conta caixa/banco"));
        return;
    }
    if (m_transactions.isEmpty()) {
        setError(QStringLiteral("Importe um arquivo OFX ou CSV primeiro"));
        return;
    }
    setError({});
    setInfo({});
    // The whole parsed statement is sent every time, not only the lines that were left over.
    const QJsonObject params{{QStringLiteral("idcnt"), account}, {QStringLiteral("transacoes"), m_transactions}};
    m_compareSlot->load([this, params] { return m_catalogue.conciliacaoComparar(params); },
                        [this, account](const ServerAnswer &answer) {
                            const QJsonObject data = answer.data();
                            // An answer without a `resumo` object counts as an error, and the
                            // previous `m_result` is kept unchanged.
                            if (!data.value(QStringLiteral("resumo")).isObject()) {
                                setError(QStringLiteral("Erro"));
                                return;
                            }
                            // An answer for an account no longer chosen is dropped.
                            if (account != chosenAccount())
                                return;
                            // The result is stamped with its account. `import` and `reconcileAll`
                            // use this stamp, not the combo box.
                            m_result = data;
                            m_resultAccount = account;
                            setInfo(compareInfo(data.value(QStringLiteral("resumo")).toObject()));
                            // Each new comparison opens on the matches group.
                            setGroup(Group::Matches);
                            refresh();
                        });
    refresh();
}

// The raw `somente_banco` lines come from the result, so they have no `row` field; only the list
// copies made by `refresh` carry one.
void ReconciliationView::importAll()
{
    import(m_result.value(QStringLiteral("somente_banco")).toArray());
}

void ReconciliationView::importOne(const QJsonObject &transaction)
{
    import(QJsonArray{transaction});
}

void ReconciliationView::import(const QJsonArray &lines)
{
    // Nothing is imported without a result. The target account is the one the result was compared
    // with.
    if (lines.isEmpty() || isBusy() || m_resultAccount <= 0)
        return;
    setError({});
    QJsonObject params{{QStringLiteral("idcnt"), m_resultAccount}, {QStringLiteral("transacoes"), lines}};
    const qint64 history = m_history->currentData().toLongLong();
    if (history > 0)
        params.insert(QStringLiteral("idhistp"), history);
    m_importSlot->load([this, params] { return m_catalogue.conciliacaoImportar(params); },
                       [this](const ServerAnswer &answer) {
                           // The count comes from `importados` and reads as 0 when it is absent.
                           const qint64 count = answer.data().value(QStringLiteral("importados")).toInteger();
                           setInfo(QStringLiteral("%1 lançamento(s) importado(s) com sucesso").arg(count));
                           if (m_toasts)
                               m_toasts->success(m_info);
                           // A new comparison runs so the groups show the server's view after the
                           // import.
                           runCompare();
                       });
    refresh();
}

void ReconciliationView::reconcileAll()
{
    // The ids come from each pair's `sistema.id`. Two pairs with ids 17 and 42 are sent as the
    // string "17,42".
    const QJsonArray matches = m_result.value(QStringLiteral("matches")).toArray();
    if (matches.isEmpty() || isBusy() || m_resultAccount <= 0)
        return;
    QStringList ids;
    for (const QJsonValue &m : matches)
        ids << QString::number(m[QStringLiteral("sistema")][QStringLiteral("id")].toInteger());
    setError({});
    const QString joined = ids.join(u',');
    m_reconcileSlot->load([this, joined] { return m_catalogue.conciliacaoConciliar(joined); },
                          [this](const ServerAnswer &answer) {
                              const qint64 count = answer.data().value(QStringLiteral("afetados")).toInteger();
                              setInfo(QStringLiteral("%1 lançamento(s) marcado(s) como conciliado").arg(count));
                              if (m_toasts)
                                  m_toasts->success(m_info);
                              // A new comparison runs so the reconciled pairs reflect the server's
                              // new state.
                              runCompare();
                          });
    refresh();
}

void ReconciliationView::setGroup(Group group)
{
    m_group = group;
    m_stack->setCurrentIndex(index(group));
    // Exactly one card is marked active: the one whose index matches the group shown.
    for (int i = 0; i < 3; ++i)
        m_cards[i]->setActive(i == index(group));
}

void ReconciliationView::clearResult()
{
    // Zeroing the account stamp also blocks `import` and `reconcileAll` until the next comparison.
    m_result = {};
    m_resultAccount = 0;
    // The lists are fed empty arrays so no stale rows remain while the groups are hidden.
    for (PagedList *list : m_lists)
        list->feed({});
    m_groups->hide();
}

void ReconciliationView::setError(const QString &text)
{
    // The text is kept for `errorText()`. An empty text hides the label.
    m_error = text;
    m_errorLabel->setText(text);
    m_errorLabel->setVisible(!text.isEmpty());
}

void ReconciliationView::setInfo(const QString &text)
{
    // The text is kept for `infoText()`, and the toasts reuse it after imports and
    // reconciliations. An empty text hides the label.
    m_info = text;
    m_infoLabel->setText(text);
    m_infoLabel->setVisible(!text.isEmpty());
}

StatCard *ReconciliationView::groupCard(Group group) const
{
    return m_cards[index(group)];
}

PagedList *ReconciliationView::groupList(Group group) const
{
    return m_lists[index(group)];
}

QPushButton *ReconciliationView::importAllButton() const
{
    // Finds the list's action button by its object name. The result may be null, which `refresh`
    // checks before using it.
    return m_lists[index(Group::Bank)]->findChild<QPushButton *>(QStringLiteral("listAction"));
}

QPushButton *ReconciliationView::reconcileAllButton() const
{
    return m_lists[index(Group::Matches)]->findChild<QPushButton *>(QStringLiteral("listAction"));
}

// Brings every control in line with the state.
void ReconciliationView::refresh()
{
    const bool busy = isBusy();
    // Compare needs an idle view, no parse running, a real account and at least one parsed line.
    m_compare->setEnabled(!busy && !m_reading && chosenAccount() > 0 && !m_transactions.isEmpty());
    const bool shown = m_result.value(QStringLiteral("resumo")).isObject();
    m_groups->setVisible(shown);
    if (shown) {
        const QJsonObject resumo = m_result.value(QStringLiteral("resumo")).toObject();
        m_cards[0]->setValue(QString::number(resumo.value(QStringLiteral("tot_matches")).toInteger()));
        m_cards[1]->setValue(QString::number(resumo.value(QStringLiteral("tot_somente_banco")).toInteger()));
        m_cards[2]->setValue(QString::number(resumo.value(QStringLiteral("tot_somente_sistema")).toInteger()));
        // Each pair becomes one row made of the bank line's fields plus the posting's id,
        // nomehistp and histcmp. If a posting field has the same name as a bank field, the
        // posting's value replaces it.
        QJsonArray pairs;
        for (const QJsonValue &m : m_result.value(QStringLiteral("matches")).toArray()) {
            QJsonObject row = m[QStringLiteral("banco")].toObject();
            const QJsonObject books = m[QStringLiteral("sistema")].toObject();
            row.insert(QStringLiteral("sistema_id"), books.value(QStringLiteral("id")));
            row.insert(QStringLiteral("nomehistp"), books.value(QStringLiteral("nomehistp")));
            row.insert(QStringLiteral("histcmp"), books.value(QStringLiteral("histcmp")));
            pairs.append(row);
        }
        QJsonArray bankOnly;
        int n = 0;
        for (const QJsonValue &v : m_result.value(QStringLiteral("somente_banco")).toArray()) {
            QJsonObject row = v.toObject();
            // The numbering follows the order in the result and restarts at 0 on every refresh.
            row.insert(QStringLiteral("row"), n++);
            bankOnly.append(row);
        }
        // A list is fed only when its rows actually changed. `refresh` runs on every loading
        // change and would otherwise rebuild the lists each time.
        if (m_lists[0]->model()->rows() != pairs)
            m_lists[0]->feed(pairs);
        if (m_lists[1]->model()->rows() != bankOnly)
            m_lists[1]->feed(bankOnly);
        const QJsonArray booksOnly = m_result.value(QStringLiteral("somente_sistema")).toArray();
        if (m_lists[2]->model()->rows() != booksOnly)
            m_lists[2]->feed(booksOnly);
    }
    if (QPushButton *b = reconcileAllButton())
        b->setEnabled(!busy && !m_result.value(QStringLiteral("matches")).toArray().isEmpty());
    if (QPushButton *b = importAllButton())
        b->setEnabled(!busy && !m_result.value(QStringLiteral("somente_banco")).toArray().isEmpty());
    // The per-row import buttons are re-evaluated here because their `busy` check depends on the
    // slots that just changed.
    m_lists[1]->refreshRowActions();
}

} // namespace orvala::finance

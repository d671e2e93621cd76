/*
 * Checks the command palette at two levels. First come the pure functions in palette (fold, score
 * and rank), run against a fixed table of menu entries, and RecentRecords' bounded newest-first
 * list. Then comes the palette inside a MainView that PaletteFixture builds over two small
 * modules. The fixture answers cliente.listar with two rows for both modules' lists, and its list
 * factory records each open and each press of the new-person action in counters the tests read
 * back. The UI tests drive everything through key presses sent to whichever widget has focus. So
 * each step relies on Ctrl+K moving focus into the palette, and on a choice or Esc giving it back.
 */
#include "tests/shell/shellfixture.h"
#include "tests/support/spin.h"
#include "tests/support/viewharness.h"
#include "ui/shell/frame/moduleframe.h"
#include "ui/shell/palette/commandpalette.h"
#include "ui/shell/palette/palettematch.h"
#include "ui/shell/palette/recentrecords.h"
#include "ui/shell/root/mainview.h"
#include "ui/shell/widgets/detailpanel.h"
#include "ui/shell/widgets/pagedlist.h"

#include <QJsonArray>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using namespace orvala;
using namespace orvala::test;

namespace {

// The menus as the operator sees them, a record opened before and the
// current screen's action: what the palette ranks.
QList<PaletteItem> menuItems()
{
    // Titles are kept as UTF-8 literals and converted with fromUtf8 below, so accented titles such
    // as Açougue and Conciliação reach the ranking with their accents intact.
    struct Row
    {
        PaletteItem::Kind kind;
        const char *id;
        const char *title;
        const char *context;
    };
    // The order of these rows is part of the test. An empty query must put action/refresh first.
    // "pedidos" matches both Pedidos de Venda and Pedidos de Compra equally, and must return
    // comercial/pedidos only because that row comes earlier. "Relatórios" appears three times, so
    // only the context word picks one of them.
    const Row rows[] = {
        {PaletteItem::Kind::Action, "action/refresh", "Atualizar", "Ação da tela"},
        {PaletteItem::Kind::Action, "action/new", "Novo Cliente", "Ação da tela"},
        {PaletteItem::Kind::Record, "record/acougue", "12 · Açougue", "Comercial › Grupos no PDV"},
        {PaletteItem::Kind::Record, "record/maria", "1043 · Maria Conceição", "Comercial › Clientes"},
        {PaletteItem::Kind::Module, "module/comercial", "Comercial", "Módulo"},
        {PaletteItem::Kind::Module, "module/compras", "Compras", "Módulo"},
        {PaletteItem::Kind::Module, "module/estoque", "Estoque", "Módulo"},
        {PaletteItem::Kind::Module, "module/financeiro", "Financeiro", "Módulo"},
        {PaletteItem::Kind::Screen, "comercial/dashboard", "Painel Comercial", "Comercial"},
        {PaletteItem::Kind::Screen, "comercial/pedidos", "Pedidos de Venda", "Comercial"},
        {PaletteItem::Kind::Screen, "comercial/nfe", "Emitir NF-e", "Comercial"},
        {PaletteItem::Kind::Screen, "comercial/clientes", "Clientes", "Comercial"},
        {PaletteItem::Kind::Screen, "comercial/caixa", "Caixa de Vendas", "Comercial"},
        {PaletteItem::Kind::Screen, "comercial/grupos-pdv", "Grupos no PDV", "Comercial"},
        {PaletteItem::Kind::Screen, "comercial/relatorios", "Relatórios", "Comercial"},
        {PaletteItem::Kind::Screen, "compras/pedidos", "Pedidos de Compra", "Compras"},
        {PaletteItem::Kind::Screen, "compras/nfe-entrada", "NF-e de Entrada", "Compras"},
        {PaletteItem::Kind::Screen, "compras/relatorios", "Relatórios", "Compras"},
        {PaletteItem::Kind::Screen, "estoque/dashboard", "Painel de Estoque", "Estoque"},
        {PaletteItem::Kind::Screen, "estoque/criticos", "Itens Críticos", "Estoque"},
        {PaletteItem::Kind::Screen, "estoque/codigos", "Etiquetas / QR", "Estoque"},
        {PaletteItem::Kind::Screen, "financeiro/receber", "Contas a Receber", "Financeiro"},
        {PaletteItem::Kind::Screen, "financeiro/pagar", "Contas a Pagar", "Financeiro"},
        {PaletteItem::Kind::Screen, "financeiro/caixa", "Fluxo de Caixa", "Financeiro"},
        {PaletteItem::Kind::Screen, "financeiro/conciliacao", "Conciliação Bancária", "Financeiro"},
        {PaletteItem::Kind::Screen, "financeiro/relatorios", "Relatórios", "Financeiro"},
        {PaletteItem::Kind::Screen, "setup/nfe-config", "Config. NF-e", "Setup"},
        {PaletteItem::Kind::Screen, "setup/sefaz", "Verificar SEFAZ", "Setup"},
    };
    QList<PaletteItem> items;
    // Each row becomes a PaletteItem with only kind, id, title and context set. Every other field,
    // such as shortcut, keeps its default, and the ranking tests never read those fields.
    for (const Row &r : rows) {
        PaletteItem item;
        item.kind = r.kind;
        item.id = QString::fromUtf8(r.id);
        item.title = QString::fromUtf8(r.title);
        item.context = QString::fromUtf8(r.context);
        items.append(item);
    }
    return items;
}

// Returns the id of the top-ranked item, or the sentinel <nothing> when rank yields no indices, so
// an empty result compares like any id in the case table.
QString first(const QString &query)
{
    const QList<PaletteItem> items = menuItems();
    // rank returns indices into items, best first. That is why the top id is read through
    // items.at(order.first()) and not from the result itself.
    const QList<int> order = palette::rank(query, items);
    return order.isEmpty() ? QStringLiteral("<nothing>") : items.at(order.first()).id;
}

} // namespace

// Several cases show how match kinds are ordered. "nfe" matches both Emitir NF-e (earlier in the
// table) and NF-e de Entrada, yet the second wins because its title begins with the word. "caixa"
// likewise prefers Caixa de Vendas over Fluxo de Caixa. "estoque" prefers the module Estoque over
// Painel de Estoque. "fin rec" needs "fin" to match the context Financeiro while "rec" matches the
// title.
TEST(PaletteRanking, EachQueryPutsItsItemFirst)
{
    const std::pair<const char *, const char *> cases[] = {
        {"clientes", "comercial/clientes"},
        {"CLIENTES", "comercial/clientes"},
        {"acougue", "record/acougue"}, // accents and case ignored
        {"AÇOUGUE", "record/acougue"},
        {"nfe ent", "compras/nfe-entrada"}, // hyphen ignored, words as prefixes
        {"nf-e entrada", "compras/nfe-entrada"},
        {"nfe", "compras/nfe-entrada"}, // a title that starts with it first
        {"emitir", "comercial/nfe"},
        {"conciliacao", "financeiro/conciliacao"},
        {"fin rec", "financeiro/receber"}, // a word may name the module
        {"receber", "financeiro/receber"},
        {"pedidos compra", "compras/pedidos"},
        {"pedidos", "comercial/pedidos"}, // a tie keeps the menus' order
        {"caixa", "comercial/caixa"},     // the title that starts with it
        {"fluxo", "financeiro/caixa"},
        {"estoque", "module/estoque"}, // the whole title beats a word of one
        {"relat fin", "financeiro/relatorios"},
        {"etiquetas qr", "estoque/codigos"},
        {"itens criticos", "estoque/criticos"},
        {"sefaz", "setup/sefaz"},
        {"maria conc", "record/maria"},
        {"1043", "record/maria"},
        {"atualizar", "action/refresh"},
        {"ceicao", "record/maria"}, // inside a word, as a last resort
        {"", "action/refresh"},     // nothing typed: everything, in order
        {"   ", "action/refresh"},
        {"xyz", "<nothing>"},
        {"clientes xyz", "<nothing>"}, // every word must be found
    };
    // Each failure message carries the raw query, because many cases share the same expected id
    // and the id alone would not say which input broke.
    for (const auto &[query, expected] : cases)
        EXPECT_EQ(first(QString::fromUtf8(query)), QString::fromUtf8(expected)) << query;
}

// The fold expectations show its rules: lower case, accents removed, punctuation turned into a
// space, runs of spaces collapsed and the ends trimmed. For example, "Config. NF-e" becomes
// "config nf e": the dot disappears and the hyphen splits nf from e.
TEST(PaletteRanking, FoldsCaseAccentsAndPunctuation)
{
    EXPECT_EQ(palette::fold(QStringLiteral("NF-e de Entrada")), QStringLiteral("nf e de entrada"));
    EXPECT_EQ(palette::fold(QStringLiteral("  Conciliação   Bancária ")), QStringLiteral("conciliacao bancaria"));
    EXPECT_EQ(palette::fold(QStringLiteral("Etiquetas / QR")), QStringLiteral("etiquetas qr"));
    EXPECT_EQ(palette::fold(QStringLiteral("Config. NF-e")), QStringLiteral("config nf e"));
    // score is 0 when a query word is found in neither the title nor the context: "pagar" is in
    // neither Contas a Receber nor Financeiro.
    EXPECT_EQ(palette::score(QStringLiteral("pagar"), QStringLiteral("Contas a Receber"), QStringLiteral("Financeiro")),
              0);
    // Everything matches an empty query; nothing matched is 0.
    EXPECT_EQ(palette::rank(QString(), menuItems()).size(), menuItems().size());
}

// Twelve records with ids 0 to 11 are added one after another. With newest first, the list must
// end up as 11 down to 2, dropping 0 and 1. The size check then pins kMax at 10.
TEST(RecentRecords, KeepsTheLastTenNewestFirstWithoutRepeats)
{
    RecentRecords recent;
    for (int i = 0; i < 12; ++i) {
        OpenedRecord r;
        r.moduleId = QStringLiteral("comercial");
        r.itemId = QStringLiteral("clientes");
        r.listKey = QStringLiteral("Clientes");
        r.id = QString::number(i);
        recent.add(r);
    }
    // ASSERT and not EXPECT, because the later at(5) is only valid if the list really holds kMax
    // entries.
    ASSERT_EQ(recent.records().size(), RecentRecords::kMax);
    EXPECT_EQ(recent.records().first().id, QStringLiteral("11"));
    EXPECT_EQ(recent.records().last().id, QStringLiteral("2"));
    // Opening one again moves it to the top; the same id in another list is
    // another record.
    OpenedRecord again = recent.records().at(5);
    // Index 5 of the list 11, 10, 9, 8, 7, 6, … holds id 6. Adding it again moves it to the front
    // without growing the list, so a repeat is recognised and not stored twice.
    recent.add(again);
    EXPECT_EQ(recent.records().size(), RecentRecords::kMax);
    EXPECT_EQ(recent.records().first().id, again.id);
    // Changing only listKey makes a different record. Adding it puts it at the front, pushes the
    // id-6 entry from the previous step to index 1, and drops the oldest entry to stay at kMax.
    again.listKey = QStringLiteral("Outra lista");
    recent.add(again);
    EXPECT_EQ(recent.records().size(), RecentRecords::kMax);
    EXPECT_EQ(recent.records().at(1).id, again.id);
}

namespace {

// A main view over two small modules: "Pessoas" lists people that open on
// Enter (each open counted, the new-person button marked by the list), and
// "Setores" lists sectors with a detail under the row.
struct PaletteFixture : ShellFixture
{
    // The order of steps matters. The search delay is zeroed before any PagedList exists, and the
    // session is connected and the answer registered before MainView is built. The host is shown
    // and active before any key is sent, because press() aims at the focused widget.
    PaletteFixture()
    {
        // A zero delay lets typed search text reach the lists without a timer. The destructor sets
        // it back with -1, so the setting does not carry over into later tests.
        PagedList::setSearchDelayForTesting(0);
        await(session.connectWithAuth(QStringLiteral("srv"), 9090, QStringLiteral("db"), QStringLiteral("u"),
                                      QStringLiteral("p")));
        // Both modules' lists fetch through cliente.listar, so Pessoas and Setores both show these
        // rows. The tests rely on row 0 being cod 7, Açougue Boi, and row 1 being cod 8, Padaria.
        answer(QStringLiteral("cliente.listar"),
               QJsonObject{{QStringLiteral("clientes"),
                            QJsonArray{QJsonObject{{QStringLiteral("cod"), 7}, {QStringLiteral("nome"), "Açougue Boi"}},
                                       QJsonObject{{QStringLiteral("cod"), 8}, {QStringLiteral("nome"), "Padaria"}}}},
                           {QStringLiteral("total"), 2}});
        // Both modules hold a screen titled Painel: comercial/inicio here and compras/painel
        // below. A "painel" query therefore ties on title, and only the current module can order
        // the two.
        ModuleDescriptor people{QStringLiteral("comercial"),
                                QStringLiteral("Comercial"),
                                QStringLiteral("indigo"),
                                QStringLiteral("cart"),
                                {}};
        people.items.append(MenuItem{QStringLiteral("inicio"), QStringLiteral("Painel"), QStringLiteral("home"), false,
                                     [](QWidget *parent) { return new QWidget(parent); }});
        // Pessoas gets the list without a detail, that is, with an open callback and the Nova
        // Pessoa action. Setores below gets the detail variant.
        people.items.append(MenuItem{QStringLiteral("pessoas"), QStringLiteral("Pessoas"), QStringLiteral("box"), false,
                                     [this](QWidget *parent) { return list(parent, false); }});
        ModuleDescriptor sectors{
            QStringLiteral("compras"), QStringLiteral("Compras"), QStringLiteral("blue"), QStringLiteral("box"), {}};
        sectors.items.append(MenuItem{QStringLiteral("setores"), QStringLiteral("Setores"), QStringLiteral("box"),
                                      false, [this](QWidget *parent) { return list(parent, true); }});
        sectors.items.append(MenuItem{QStringLiteral("painel"), QStringLiteral("Painel"), QStringLiteral("home"), false,
                                      [](QWidget *parent) { return new QWidget(parent); }});
        host.show();
        host.activateWindow();
        main = std::make_unique<MainView>(context(), QList<ModuleDescriptor>{people, sectors}, &host);
        main->resize(host.size());
        main->show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&host));
        // Gives startup events, such as the first list loads, a moment to run before the test body
        // starts.
        spinFor(10);
    }
    ~PaletteFixture() { PagedList::setSearchDelayForTesting(-1); }

    // With detail set, each row can expand a DetailPanel and there is no open callback or action.
    // Without it, opening a row appends its cod to opened, and the list gets a Nova Pessoa action
    // that increments created. reload() runs at once, so the first page is requested as soon as
    // the screen is made.
    QWidget *list(QWidget *parent, bool detail)
    {
        ListSpec spec;
        spec.title = detail ? QStringLiteral("Setores") : QStringLiteral("Pessoas");
        spec.rowsField = QStringLiteral("clientes");
        spec.fetch = [](CommandCatalogue &c, const QJsonObject &p) { return c.clienteListar(p); };
        spec.columns = {JsonColumn(QStringLiteral("Código"), QStringLiteral("cod")),
                        JsonColumn(QStringLiteral("Nome"), QStringLiteral("nome"))};
        if (detail) {
            spec.detail = [](const QJsonObject &) { return new DetailPanel; };
        } else {
            // Keeps every opened cod, so a reopen through the palette shows up as a second 7 in
            // the list, not just as a change of screen.
            spec.open = [this](const QJsonObject &row) { opened.append(row.value(u"cod").toInt()); };
            spec.actionText = QStringLiteral("Nova Pessoa");
            spec.action = [this] { ++created; };
        }
        auto *list = new PagedList(catalogue, spec, parent);
        list->reload();
        return list;
    }

    CommandPalette *palette() { return main->palette(); }
    // Reduces the palette's current entries to their ids, in the order shown, so tests can compare
    // rankings as plain string lists.
    QStringList shownIds()
    {
        QStringList ids;
        for (const PaletteItem &item : palette()->shown())
            ids << item.id;
        return ids;
    }
    // Types `text` into the open palette's field.
    void type(const QString &text)
    {
        // Clearing first makes each call replace the query instead of appending to what the
        // previous type() left in the field.
        palette()->field()->clear();
        QTest::keyClicks(palette()->field(), text);
    }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Sends the key to the focused widget, or to the main view if nothing has focus, so
        // shortcuts land where a real keystroke would. The 10 ms spin lets the palette react
        // before the next check.
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : main.get();
        QTest::keyClick(target, key, modifiers);
        spinFor(10);
    }

    std::unique_ptr<MainView> main;
    QList<int> opened;
    int created = 0;
};

} // namespace

// Walks one session through the palette: Ctrl+K from home, a query that navigates to
// compras/setores, a second query ranked by the current module, opening through the header button,
// the arrow keys, an empty result that Enter ignores, Esc, and finally Alt+1.
TEST(CommandPalette, OpensOnCtrlKFiltersNavigatesAndClosesOnEsc)
{
    PaletteFixture f;
    EXPECT_EQ(f.main->location(), QStringLiteral("home"));
    f.press(Qt::Key_K, Qt::ControlModifier);
    // ASSERT, because every later step types into the palette's field and would act on the wrong
    // widget if it were closed.
    ASSERT_TRUE(f.palette()->isOpen());
    EXPECT_EQ(QApplication::focusWidget(), f.palette()->field());
    // Nothing typed: modules, home and every menu item.
    EXPECT_TRUE(f.shownIds().contains(QStringLiteral("module/compras")));
    EXPECT_TRUE(f.shownIds().contains(QStringLiteral("comercial/pessoas")));

    // The query is in capitals, yet Setores still ranks first, because the query is folded as well
    // as the titles.
    f.type(QStringLiteral("SETOR"));
    ASSERT_FALSE(f.shownIds().isEmpty());
    EXPECT_EQ(f.shownIds().first(), QStringLiteral("compras/setores"));
    // Return chooses the entry ranked first. It both closes the palette and navigates, which the
    // following checks confirm: location becomes compras and the selected item becomes setores.
    f.press(Qt::Key_Return);
    EXPECT_FALSE(f.palette()->isOpen());
    EXPECT_EQ(f.main->location(), QStringLiteral("compras"));
    EXPECT_EQ(f.main->frame()->selectedItem(), QStringLiteral("setores"));

    // Of two screens named alike, the current module's comes first.
    f.press(Qt::Key_K, Qt::ControlModifier);
    f.type(QStringLiteral("painel"));
    // After the previous Return the current module is compras. So compras/painel comes before
    // comercial/inicio, even though comercial is listed first among the modules.
    EXPECT_EQ(f.shownIds(), (QStringList{QStringLiteral("compras/painel"), QStringLiteral("comercial/inicio")}));
    f.press(Qt::Key_Escape);

    // The header's button opens it too; the arrows choose; Esc closes and
    // gives the focus back.
    f.main->frame()->findChild<QPushButton *>(QStringLiteral("paletteButton"))->click();
    ASSERT_TRUE(f.palette()->isOpen());
    f.type(QStringLiteral("pess"));
    f.press(Qt::Key_Down); // past the last entry, back to the first
    f.press(Qt::Key_Up);
    // Down followed by Up has to bring the selection back to the first row of the "pess" results.
    EXPECT_EQ(f.palette()->list()->currentRow(), 0);
    f.type(QStringLiteral("nada disso"));
    EXPECT_TRUE(f.shownIds().isEmpty());
    // With no entries shown, Return has nothing to run, and the palette must stay open with its
    // query.
    f.press(Qt::Key_Return); // nothing to choose: stays
    EXPECT_TRUE(f.palette()->isOpen());
    f.press(Qt::Key_Escape);
    EXPECT_FALSE(f.palette()->isOpen());
    // Esc changes nothing: setores, chosen earlier by Return, is still selected.
    EXPECT_EQ(f.main->frame()->selectedItem(), QStringLiteral("setores"));
    // The field losing focus shows the palette gave focus back on Esc instead of keeping it while
    // hidden.
    EXPECT_NE(QApplication::focusWidget(), f.palette()->field());

    // Alt+1 enters the first module.
    f.press(Qt::Key_1, Qt::AltModifier);
    // Alt+1 maps to the first module given to MainView, which is comercial.
    EXPECT_EQ(f.main->location(), QStringLiteral("comercial"));
}

// Checks that the palette lists the current screen's actions, with their shortcut text, and that
// choosing one runs it.
TEST(CommandPalette, ListsTheScreensActionsWithTheirKeysAndRunsThem)
{
    PaletteFixture f;
    // Opening Pessoas makes its PagedList the current screen, and the palette offers that list's
    // actions.
    f.main->openItem(QStringLiteral("comercial"), QStringLiteral("pessoas"));
    settle();
    f.press(Qt::Key_K, Qt::ControlModifier);
    ASSERT_TRUE(f.palette()->isOpen());
    QStringList actions;
    for (const PaletteItem &item : f.palette()->shown()) {
        if (item.kind == PaletteItem::Kind::Action)
            actions << item.title + u'=' + item.shortcut;
    }
    // Only the Nova Pessoa text comes from the spec. The other three actions and all four keys
    // come from elsewhere, since the spec sets none of them. This list also fixes the order in
    // which they appear.
    EXPECT_EQ(actions, (QStringList{QStringLiteral("Nova Pessoa=Ctrl+N"), QStringLiteral("Pesquisar=Ctrl+F"),
                                    QStringLiteral("Atualizar=F5"), QStringLiteral("Exportar=Ctrl+E")}));
    // Counting cliente.listar sends before and after proves that the chosen Atualizar reached the
    // list: exactly one more request goes out.
    const int before = f.bridge.count(QStringLiteral("send"), QStringLiteral("cliente.listar"));
    f.type(QStringLiteral("atualiz"));
    f.press(Qt::Key_Return);
    settle();
    EXPECT_EQ(f.bridge.count(QStringLiteral("send"), QStringLiteral("cliente.listar")), before + 1);
    f.press(Qt::Key_K, Qt::ControlModifier);
    f.type(QStringLiteral("nova pes"));
    f.press(Qt::Key_Return);
    // "nova pes" picks the spec's own action, whose lambda is the only thing that raises created.
    EXPECT_EQ(f.created, 1);
}

// Checks that opened rows are remembered, labelled and placed, and that the palette can open them
// again from another screen.
TEST(CommandPalette, OffersTheRecordsOpenedAndOpensThemAgain)
{
    PaletteFixture f;
    f.main->openItem(QStringLiteral("comercial"), QStringLiteral("pessoas"));
    settle();
    auto *list = qobject_cast<PagedList *>(f.main->frame()->currentView());
    ASSERT_NE(list, nullptr);
    // Two rows held means the answer has arrived, so row 0 is cod 7, Açougue Boi.
    ASSERT_EQ(list->model()->rowsHeld(), 2);
    list->openRow(0);
    EXPECT_EQ(f.opened, QList<int>{7});
    ASSERT_EQ(f.main->recentRecords().records().size(), 1);
    // The label is built as cod · nome, and the place as module title › list title.
    EXPECT_EQ(f.main->recentRecords().records().first().label, QStringLiteral("7 · Açougue Boi"));
    EXPECT_EQ(f.main->recentRecords().records().first().place, QStringLiteral("Comercial › Pessoas"));

    // A record with a detail under its row, in another module.
    f.main->openItem(QStringLiteral("compras"), QStringLiteral("setores"));
    settle();
    auto *sectors = qobject_cast<PagedList *>(f.main->frame()->currentView());
    // Setores has no open callback but does have a detail. Opening its row 1 (8, Padaria) still
    // counts as an opened record and goes to the front.
    sectors->openRow(1);
    ASSERT_EQ(f.main->recentRecords().records().size(), 2);
    EXPECT_EQ(f.main->recentRecords().records().first().label, QStringLiteral("8 · Padaria"));

    // From another screen, the palette finds the first record by a word
    // without its accent and opens it in its own list.
    f.main->showHome();
    settle();
    f.press(Qt::Key_K, Qt::ControlModifier);
    f.type(QStringLiteral("acougue"));
    ASSERT_FALSE(f.shownIds().isEmpty());
    // The id begins with the module, item and cod (comercial, pessoas, 7), which is enough to
    // route back to the original list. startsWith allows for anything that may follow.
    EXPECT_TRUE(f.shownIds().first().startsWith(QStringLiteral("record/comercial/pessoas/7")));
    f.press(Qt::Key_Return);
    settle();
    EXPECT_EQ(f.main->frame()->selectedItem(), QStringLiteral("pessoas"));
    // Reopening runs the list's open callback again, so opened gains a second 7.
    EXPECT_EQ(f.opened, (QList<int>{7, 7}));

    // The detail opens once the page lists its row.
    f.press(Qt::Key_K, Qt::ControlModifier);
    f.type(QStringLiteral("padaria"));
    f.press(Qt::Key_Return);
    settle();
    auto *reopened = qobject_cast<PagedList *>(f.main->frame()->currentView());
    // expanded() is 1 because Padaria was row 1 of Setores. Its detail reopens only after the
    // reloaded page holds that row.
    EXPECT_EQ(reopened->model()->expanded(), 1);
}

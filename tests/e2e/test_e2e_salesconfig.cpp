// "Tabela de Preços" and the sales "Configurações" against the real demo
// server: a table's rules opened under its row, and a settings change saved
// and read back.

#include "tests/e2e/loggedinsession.h"
#include "ui/sales/pricerulespanel.h"
#include "ui/sales/pricetablesview.h"
#include "ui/sales/salessettingsview.h"
#include "ui/shell/widgets/jsontablemodel.h"
#include "ui/shell/widgets/jsontext.h"
#include "ui/shell/widgets/loadslot.h"
#include "ui/shell/widgets/pagedlist.h"
#include "ui/shell/widgets/settingsbinder.h"
#include "ui/shell/widgets/settingsform.h"
#include "ui/shell/widgets/toasthost.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

using namespace orvala;
using orvala::test::spinUntil;

namespace {

using EndToEndSalesConfig = test::LoggedInSession;

} // namespace

TEST_F(EndToEndSalesConfig, APriceTableOpensItsRulesAndTheSearchFindsItByName)
{
    sales::PriceTablesView view(catalogue);
    view.resize(1280, 800);
    view.show();
    PagedList *list = view.list();
    ASSERT_TRUE(spinUntil([&] { return !list->isLoading() && list->model()->rowsHeld() > 0; }))
        << list->errorText().toStdString();
    // The demo data holds six price tables, all of them on the first page.
    EXPECT_EQ(list->model()->rowsHeld(), 6);
    int distribuidor = -1;
    // Scans the held rows for the table named Distribuidor. distribuidor stays -1 if it is absent,
    // and the last match wins if the name repeats.
    for (int r = 0; r < list->model()->rowsHeld(); ++r) {
        if (json::text(list->model()->rows().at(r).toObject(), "nome") == u"Distribuidor")
            distribuidor = r;
    }
    ASSERT_GE(distribuidor, 0);
    list->toggleDetail(distribuidor);
    auto *panel = qobject_cast<sales::PriceRulesPanel *>(list->detail());
    ASSERT_NE(panel, nullptr);
    // Waits until rules arrive or the status no longer starts with "Carreg". An empty or failed
    // load therefore ends the wait, and the status explains why.
    ASSERT_TRUE(spinUntil([&] { return panel->rules()->rowsHeld() > 0 || !panel->statusText().startsWith("Carreg"); }));
    EXPECT_EQ(panel->rules()->rowsHeld(), 6) << panel->statusText().toStdString();

    auto *search = view.findChild<QLineEdit *>(QStringLiteral("listSearch"));
    // The search is typed in capitals and without the accent, yet it must return exactly one row,
    // named Funcionários.
    search->setText(QStringLiteral("FUNCIONARIOS"));
    // Emitting returnPressed starts the search the same way pressing Enter in the field would.
    Q_EMIT search->returnPressed();
    ASSERT_TRUE(spinUntil([&] { return !list->isLoading() && list->model()->rowsHeld() == 1; }));
    EXPECT_EQ(json::text(list->model()->rows().at(0).toObject(), "nome"), QStringLiteral("Funcionários"));
}

TEST_F(EndToEndSalesConfig, ASettingsChangeIsSavedAndReadBack)
{
    QWidget window;
    // The toast host and the view are both children of window and are deleted with it.
    auto *toasts = new ToastHost(&window);
    auto *view = new sales::SalesSettingsView(catalogue, toasts, &window);
    window.resize(1280, 800);
    view->resize(1280, 800);
    window.show();
    SettingsForm *form = view->form();
    ASSERT_TRUE(spinUntil([&] { return form->slot()->loadedOnce() || form->slot()->hasError(); }));
    ASSERT_TRUE(form->slot()->loadedOnce());
    // Reads the stored parameters straight from the server, independent of what the form shows.
    const auto stored = [this] {
        return command(catalogue.send(QStringLiteral("parametros"), QStringLiteral("obter"))).value(u"data").toObject();
    };
    const QJsonObject before = stored();
    auto *vias = qobject_cast<QLineEdit *>(form->binder()->editor(QStringLiteral("viasn")));
    auto *metragem = qobject_cast<QCheckBox *>(form->binder()->editor(QStringLiteral("metragem")));
    // Always picks a value different from the stored one: 4, unless 4 is already stored, in which
    // case 3.
    const int newVias = before.value(u"viasn").toInt() == 4 ? 3 : 4;
    vias->setText(QString::number(newVias));
    // Clicking flips metragem from its stored state, whichever state that is.
    metragem->click();
    form->saveButton()->click();
    ASSERT_TRUE(spinUntil([&] { return !form->isSaving(); }));
    ASSERT_EQ(form->errorText(), QString());
    EXPECT_EQ(toasts->texts(), QStringList{QStringLiteral("Configurações salvas com sucesso!")});

    const QJsonObject after = stored();
    EXPECT_EQ(after.value(u"viasn").toInt(), newVias);
    EXPECT_EQ(after.value(u"metragem").toBool(), !before.value(u"metragem").toBool());
    // The two old values are put back into the new object. It must then equal before exactly,
    // which shows the save left every other field untouched, including fields that have no editor.
    QJsonObject unchanged = after;
    unchanged.insert(QStringLiteral("viasn"), before.value(u"viasn"));
    unchanged.insert(QStringLiteral("metragem"), before.value(u"metragem"));
    EXPECT_EQ(unchanged, before) << "every other field, those the view lacks included, as it was";

    // A value the server refuses comes back as its message; nothing changes.
    QJsonObject refused = after;
    // bxstq must lie between 0 and 2, so 9 is refused. The server's message comes back, and the
    // stored parameters still equal after.
    refused.insert(QStringLiteral("bxstq"), 9);
    const QJsonObject answer = command(catalogue.parametrosSalvar(refused));
    EXPECT_EQ(answer.value(u"message").toString(),
              QStringLiteral("Baixa de Estoque Automática: informe um valor entre 0 e 2"));
    EXPECT_EQ(stored(), after);
}

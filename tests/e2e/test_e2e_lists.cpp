// List screens against the real demo server: the Customers list and the
// tabs of a customer's detail.

#include "core/bridge/nativebridge.h"
#include "tests/e2e/demoserverprocess.h"
#include "tests/e2e/loggedinsession.h"
#include "tests/support/spin.h"
#include "ui/sales/customerdetailpanel.h"
#include "ui/sales/customersview.h"
#include "ui/services/clientlog.h"
#include "ui/services/commandcatalogue.h"
#include "ui/services/sessionmanager.h"
#include "ui/shell/widgets/jsontext.h"
#include "ui/shell/widgets/listexporter.h"
#include "ui/shell/widgets/pagedlist.h"

#include <QFile>
#include <QTemporaryDir>

#include <QLabel>
#include <QTabBar>

#include <gtest/gtest.h>

using namespace orvala;
using orvala::test::await;
using orvala::test::spinUntil;

namespace {

// Fixture whose helper gathers the label texts shown on a page.
class EndToEndLists : public test::LoggedInSession
{
protected:
    static QStringList texts(QWidget *page)
    {
        QStringList out;
        for (QLabel *l : page->findChildren<QLabel *>()) {
            // isVisibleTo(page) checks visibility relative to the page, so it works even though
            // the view is never shown.
            if (l->isVisibleTo(page))
                out << l->text();
        }
        return out;
    }
};

} // namespace

TEST_F(EndToEndLists, CustomersListAndEveryTabOfACustomersDetailLoadFromTheServer)
{
    sales::CustomersView view(catalogue, nullptr);
    view.resize(1280, 800);
    PagedList *list = view.list();
    ASSERT_TRUE(spinUntil([&] { return !list->isLoading() && list->model()->rowsHeld() > 0; }))
        << list->errorText().toStdString();
    EXPECT_TRUE(list->errorText().isEmpty());
    // The first page holds exactly one page of rows, and the total says more pages exist.
    EXPECT_EQ(list->model()->rowsHeld(), sales::CustomersView::kPageSize);
    EXPECT_GT(list->total(), sales::CustomersView::kPageSize);

    // The first customer with credit entries has something in every tab.
    list->toggleDetail(0);
    // The detail of row 0, opened by toggleDetail, must be a CustomerDetailPanel.
    auto *panel = qobject_cast<sales::CustomerDetailPanel *>(list->detail());
    ASSERT_NE(panel, nullptr);
    // Visits every tab from Limite up to the last one before TabCount.
    for (int tab = sales::CustomerDetailPanel::Limite; tab < sales::CustomerDetailPanel::TabCount; ++tab) {
        panel->tabs()->setCurrentIndex(tab);
        // A tab has finished loading once no visible label still reads "Carregando...".
        ASSERT_TRUE(spinUntil([&] { return !texts(panel->page(tab)).contains(QStringLiteral("Carregando...")); }))
            << "tab " << tab;
        EXPECT_TRUE(panel->isLoaded(tab)) << "tab " << tab << ": " << texts(panel->page(tab)).join(u'|').toStdString();
        // A tab that failed would hold a "detailError" widget.
        EXPECT_EQ(panel->page(tab)->findChild<QWidget *>(QStringLiteral("detailError")), nullptr) << "tab " << tab;
    }
}

TEST_F(EndToEndLists, ExportingCustomersWritesEveryCustomerOfTheFilterAsShown)
{
    sales::CustomersView view(catalogue, nullptr);
    PagedList *list = view.list();
    ASSERT_TRUE(spinUntil([&] { return !list->isLoading() && list->model()->rowsHeld() > 0; }));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("clientes.csv"));
    // "pendente" marks that the export has not finished; the callback sets the failure text, and
    // an empty string means success.
    QString result = QStringLiteral("pendente");
    ListExporter::run(list, ListExporter::Format::Csv, path, [&](const QString &failure) { result = failure; });
    ASSERT_TRUE(spinUntil([&] { return result != u"pendente"; }));
    ASSERT_EQ(result, QString());

    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Rows are split on CRLF, and empty pieces, such as after the last line break, are dropped.
    QStringList lines = QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.takeFirst(), QStringLiteral("Cód.;Tipo;Nome;CPF / CNPJ;Telefone;Cidade / UF;E-mail"));
    EXPECT_EQ(lines.size(), list->total()); // every page, not just the one shown
    // The rows of the page shown, in the server's order, as the list shows them.
    for (int r = 0; r < list->model()->rowsHeld(); ++r) {
        const QStringList fields = lines.at(r).split(u';');
        ASSERT_GE(fields.size(), 4) << lines.at(r).toStdString();
        // Column 0 is the code, and column 3, CPF / CNPJ, must match the text the list's model
        // shows for that row.
        EXPECT_EQ(fields.at(0), json::text(list->model()->rowAt(r), "cod"));
        EXPECT_EQ(fields.at(3), list->model()->data(list->model()->index(r, 3)).toString());
    }
}

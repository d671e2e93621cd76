// Prints what the Sales tax screen costs: the CFOP tab's filter per
// keystroke over a 500-row answer (the request, the answer, the client
// filter and the repaint), beside handing the same 500 rows to a plain list
// and painting it; and the rule editor's open time (built with 500 CFOPs and
// the other code tables in its selects, shown and painted), beside a
// three-field form dialog's. Medians of repeated runs, in the same process.

#include "bench/benchbridge.h"
#include "ui/sales/fiscalcodetables.h"
#include "ui/sales/taxruleeditor.h"
#include "ui/services/clientlog.h"
#include "ui/services/commandcatalogue.h"
#include "ui/services/sessionmanager.h"
#include "ui/shell/widgets/formdialog.h"
#include "ui/shell/widgets/listcolumns.h"
#include "ui/shell/widgets/pagedlist.h"
#include "ui/shell/widgets/referencetable.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace orvala;
using Clock = std::chrono::steady_clock;

namespace {

// Codes run from 1000 to 6999; since 97 and 6000 share no factor, the first 6000 values of (i *
// 97) % 6000 differ, so the 500 codes are distinct: i = 1 gives 1097, i = 62 gives 1014.
QJsonArray cfopRows(int n)
{
    QJsonArray rows;
    for (int i = 0; i < n; ++i) {
        const int code = 1000 + (i * 97) % 6000;
        rows.append(
            QJsonObject{{"id", i + 1},
                        {"codop", code},
                        {"nome", QStringLiteral("Venda de mercadoria adquirida ou recebida de terceiros %1").arg(i)}});
    }
    return rows;
}

// Rows whose id is i + 1, with the named field holding i as text.
QJsonArray codes(int n, const char *field)
{
    QJsonArray rows;
    for (int i = 0; i < n; ++i)
        rows.append(QJsonObject{{"id", i + 1}, {QLatin1String(field), QString::number(i)}, {"nome", "Descrição"}});
    return rows;
}

// Expects at least one value, since the index is taken without checking the size; for even sizes
// it is the upper middle, 50 samples giving index 25.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Ten passes, so events posted while earlier ones are handled, such as the request a search sends,
// its answer and the repaint, are handled before timing goes on.
void settle()
{
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QJsonArray cfop = cfopRows(500);
    // Every command gets an items array; only cfop.listar gets the 500 rows, the rest an empty
    // one.
    bench::BenchBridge bridge([cfop](const QString &command, const QJsonObject &) {
        return QJsonObject{{"items", command == u"cfop.listar" ? cfop : QJsonArray()}};
    });
    ClientLog log;
    SessionManager session(bridge, log);
    CommandCatalogue catalogue(session);
    auto connected = session.connectWithAuth(QStringLiteral("bench"), 9090, QStringLiteral("db"), QStringLiteral("u"),
                                             QStringLiteral("p"));
    while (!connected.isFinished())
        QCoreApplication::processEvents();
    // With no search delay, setting the text starts the request at once, so the keystroke figure
    // holds no waiting time.
    PagedList::setSearchDelayForTesting(0);

    // The CFOP tab, typing "5", "51", "510", "5102" and back.
    ReferenceTable table(catalogue, sales::fiscalCodeTables().first());
    table.resize(1100, 700);
    table.show();
    settle();
    // The search field is found by its object name, and the loop below assumes it exists.
    auto *search = table.findChild<QLineEdit *>(QStringLiteral("listSearch"));
    std::vector<double> keystrokeMs;
    // Ten runs of five texts make 50 samples, as many as the baseline below takes.
    for (int run = 0; run < 10; ++run) {
        for (const QString &text : {QStringLiteral("5"), QStringLiteral("51"), QStringLiteral("510"),
                                    QStringLiteral("5102"), QStringLiteral("venda 1")}) {
            // Clearing and settling before the clock starts keeps the request the clear itself may
            // trigger out of the sample.
            search->clear();
            settle();
            const auto start = Clock::now();
            search->setText(text);
            settle();
            // Grabbing paints the table into a pixmap, putting the repaint inside the sample.
            table.grab();
            keystrokeMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
    }
    // Baseline: the same 500 rows handed to a plain list and painted.
    std::vector<double> feedMs;
    {
        // Unpaged, with no search and the same code and name columns, so feeding does no request
        // or filter, only the rows and their painting.
        ListSpec spec;
        spec.rowsField = QStringLiteral("items");
        spec.paging = ListSpec::Paging::Unpaged;
        spec.search = ListSpec::Search::None;
        spec.columns = {col::code(QStringLiteral("Código"), QStringLiteral("codop")),
                        col::name(QStringLiteral("Descrição"), QStringLiteral("nome")), col::actions()};
        PagedList list(catalogue, spec);
        list.resize(1100, 700);
        list.show();
        settle();
        for (int run = 0; run < 50; ++run) {
            const auto start = Clock::now();
            // Hands the rows straight to the list, with no bridge or command in between.
            list.feed(cfop);
            list.grab();
            feedMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
    }
    std::printf("CFOP tab, 500 rows: one keystroke of the search (request, answer, filter, repaint), median of %zu\n",
                keystrokeMs.size());
    std::printf("%-40s %10.2f ms\n", "filter per keystroke", median(keystrokeMs));
    std::printf("%-40s %10.2f ms\n", "500 rows fed and painted (baseline)", median(feedMs));
    // The baseline is floored at 0.001 ms so the ratio never divides by zero.
    std::printf("%-40s %10.1fx\n", "ratio", median(keystrokeMs) / std::max(median(feedMs), 1e-3));

    // The rule editor's open time.
    sales::TaxLookups lookups;
    // The selects get the 500 CFOP rows and four small code tables of 20, 14, 15 and 9 rows.
    lookups.cfop = cfop;
    lookups.csticms = codes(20, "codtrib");
    lookups.cstipi = codes(14, "id");
    lookups.cstpiscofins = codes(15, "id");
    lookups.origemprd = codes(9, "codigo");
    QWidget parent;
    parent.resize(1300, 800);
    parent.show();
    std::vector<double> editorMs, plainMs;
    const QJsonObject rule{{"id", 1}, {"nome", "Regra"}, {"cfop", 5102}, {"tribicms", "00"}, {"icms", 18}};
    for (int run = 0; run < 15; ++run) {
        {
            const auto start = Clock::now();
            sales::TaxRuleEditor editor(lookups, rule, &parent);
            editor.show();
            editor.grab();
            editorMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
        {
            const auto start = Clock::now();
            FormDialog dialog(QStringLiteral("Novo CFOP"), {}, QStringLiteral("Salvar"), &parent);
            // The fields are parented to the dialog, which destroys them with it.
            dialog.addField(QStringLiteral("Código"), new QLineEdit(&dialog));
            dialog.addField(QStringLiteral("Descrição"), new QLineEdit(&dialog));
            dialog.addField(QStringLiteral("Observação"), new QLineEdit(&dialog));
            dialog.show();
            dialog.grab();
            plainMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
        // Events left by the closed windows are handled between runs, outside the timed spans.
        settle();
    }
    std::printf("rule editor: built with 500 CFOPs in its selects, shown and painted, median of %zu\n",
                editorMs.size());
    std::printf("%-40s %10.2f ms\n", "rule editor open", median(editorMs));
    std::printf("%-40s %10.2f ms\n", "three-field form dialog (baseline)", median(plainMs));
    std::printf("%-40s %10.1fx\n", "ratio", median(editorMs) / std::max(median(plainMs), 1e-3));
    return 0;
}

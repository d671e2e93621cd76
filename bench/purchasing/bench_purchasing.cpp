// Prints two figures of the Purchasing views, each against a baseline
// measured in the same run over the same scripted bridge (answers from a
// worker thread after 2 ms):
// - the dashboard's nine commands, from "Atualizar" until every panel is
//   filled, against the bare round trips of the same nine commands sent
//   together through the catalogue;
// - opening an inbound document whose XML is 300 KB, from the click until
//   the dialog is filled and the XML shown, against the bare round trip of
//   the same answer.

#include "bench/benchbridge.h"
#include "ui/purchasing/inboundnfedialog.h"
#include "ui/purchasing/purchasingdashboardview.h"
#include "ui/services/clientlog.h"
#include "ui/services/commandcatalogue.h"
#include "ui/services/sessionmanager.h"
#include "ui/services/whenready.h"
#include "ui/shell/theme/thememanager.h"
#include "ui/shell/widgets/dashboardframe.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QPlainTextEdit>
#include <QPushButton>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace orvala;

namespace {

// Appends one det element per item until the text holds at least 300 * 1024 characters, then
// closes the document, so the result passes 300 KB by at most one item line plus the closing tags.
QString bigXml()
{
    QString xml = QStringLiteral("<?xml version=\"1.0\"?>\n<nfeProc><NFe><infNFe>\n");
    // Only the length ends the loop; i just numbers the items, and the first arg fills both %1
    // places, so item 3 reads nItem="3" with "Produto de teste 3 &lt;kg&gt;" and a vProd of 4.50.
    for (int i = 0; xml.size() < 300 * 1024; ++i)
        xml += QStringLiteral("  <det nItem=\"%1\"><prod><xProd>Produto de teste %1 &lt;kg&gt;</xProd><vProd>%2</vProd>"
                              "</prod></det>\n")
                   .arg(i)
                   .arg(i * 1.5, 0, 'f', 2);
    return xml + QStringLiteral("</infNFe></NFe></nfeProc>\n");
}

// Gives the canned reply for a command, choosing dashboard replies by the text after the first
// dot, so "compras.dashboard_kpis" matches "dashboard_kpis" whatever its prefix; any command not
// listed gets an empty object.
QJsonObject answer(const QString &command)
{
    // Builds an array of n objects, calling row with 0 to n - 1.
    auto rows = [](int n, const std::function<QJsonObject(int)> &row) {
        QJsonArray out;
        for (int i = 0; i < n; ++i)
            out.append(row(i));
        return out;
    };
    const QString name = command.section(u'.', 1);
    if (name == u"dashboard_kpis")
        return {{"kpis", QJsonObject{{"total_compras", 321}, {"valor_total", 123456.7}, {"total_abertas", 30}}}};
    if (name == u"dashboard_mensal")
        return {{"mensal", rows(12, [](int i) {
                     return QJsonObject{{"ano", 2025}, {"mes", i + 1}, {"valor_total", 1000.0 * i}};
                 })}};
    if (name == u"dashboard_por_status")
        return {{"status", rows(3, [](int i) {
                     return QJsonObject{{"status_descricao", QString::number(i)}, {"valor_total", 10.0 + i}};
                 })}};
    // These three commands share one 15-row list whose rows carry the fields of all three panels,
    // and the reply holds that list under all three keys, so each panel finds the key it reads.
    if (name == u"dashboard_top_fornecedores" || name == u"dashboard_top_produtos"
        || name == u"dashboard_prazo_entrega") {
        const auto list = rows(15, [](int i) {
            return QJsonObject{{"nome_fornecedor", QStringLiteral("Fornecedor %1").arg(i)},
                               {"nome_produto", QStringLiteral("Produto %1").arg(i)},
                               {"valor_total", 1000.0 - i},
                               {"qtd_compras", i},
                               {"prazo_min_dias", 1},
                               {"prazo_medio_dias", 8},
                               {"prazo_max_dias", i * 3}};
        });
        return {{"fornecedores", list}, {"produtos", list}, {"lead_time", list}};
    }
    if (name == u"dashboard_cotacoes")
        return {{"resumo", QJsonObject{{"cotacoes_abertas", 5}}}};
    if (name == u"dashboard_pedidos_abertos")
        return {{"pedidos", rows(50,
                                 [](int i) {
                                     return QJsonObject{{"id", i}, {"ndoc", QString::number(i)}, {"dias_aberto", i}};
                                 })},
                {"totais", QJsonObject{{"total_pedidos", 50}, {"valor_total", 5000}, {"max_dias_aberto", 49}}}};
    if (name == u"dashboard_pagamentos")
        return {{"pagamentos", QJsonObject{{"total_com_financeiro", 30}, {"total_sem_financeiro", 4}}}};
    // The full command is compared here because its text after the dot is only "buscar"; the key
    // is 44 characters of '3' and the XML is the 300 KB document.
    if (command == u"nfeentrada.buscar")
        return {{"documento", QJsonObject{{"id", 1},
                                          {"xnome", "Emitente"},
                                          {"chave", QString(44, u'3')},
                                          {"tipo_documento", "NFe"},
                                          {"xml_descompactado", bigXml()}}}};
    // An empty object for every other command.
    return {};
}

// Sorts a copy and takes the element at size / 2, the upper middle for even sizes: 30 rounds give
// index 15, the 16th smallest value; an empty vector gives 0.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Runs the event loop in slices of at most 5 ms until done() holds; done is tested first, so a
// condition already true returns at once, and one that only events outside this loop could make
// true never ends.
template <typename Done>
void spin(Done done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

} // namespace

int main(int argc, char **argv)
{
    // Set before QApplication is built, since the platform plugin is picked when it is
    // constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Every command is answered by answer(), with 2 returned for each command name.
    bench::BenchBridge bridge([](const QString &command, const QJsonObject &) { return answer(command); },
                              [](const QString &) { return 2; }, 10);
    ClientLog log;
    SessionManager session(bridge, log);
    CommandCatalogue catalogue(session);
    theme::ThemeManager themes;
    themes.apply(QStringLiteral("dark"));
    {
        // Waits until the connection attempt finishes so every later command goes through a
        // connected session; the block drops the handle afterwards.
        auto connected = session.connectWithAuth(QStringLiteral("srv"), 9090, QStringLiteral("db"), QStringLiteral("u"),
                                                 QStringLiteral("p"));
        spin([&] { return connected.isFinished(); });
    }
    constexpr int kRounds = 30;

    // Dashboard: bare round trips of the nine commands, then the view.
    std::vector<double> bare, view;
    // The baseline: the nine commands sent at once, timed until the last reply has been counted
    // down.
    for (int r = 0; r < kRounds; ++r) {
        QElapsedTimer t;
        t.start();
        // Must equal the number of replies below: with more replies spin returns before all
        // arrive, with fewer it never reaches zero.
        int left = 9;
        // The context object handed to whenReady for each reply, living for this round only.
        QObject receiver;
        const QList<CommandCatalogue::Reply> replies{catalogue.comprasDashboardKpis({}),
                                                     catalogue.comprasDashboardPorStatus({}),
                                                     catalogue.comprasDashboardMensal(),
                                                     catalogue.comprasDashboardTopFornecedores({}, 10),
                                                     catalogue.comprasDashboardTopProdutos({}, 15),
                                                     catalogue.comprasDashboardPrazoEntrega({}, 10),
                                                     catalogue.comprasDashboardCotacoes(),
                                                     catalogue.comprasDashboardPedidosAbertos(50),
                                                     catalogue.comprasDashboardPagamentos({})};
        for (const CommandCatalogue::Reply &reply : replies)
            whenReady(&receiver, reply, [&left](const Result<QJsonValue> &) { --left; });
        spin([&] { return left == 0; });
        bare.push_back(t.nsecsElapsed() / 1e6);
    }
    {
        // Scoped so the dashboard is destroyed before the document measurements.
        purchasing::PurchasingDashboardView dashboard(catalogue, themes);
        dashboard.resize(1400, 900);
        dashboard.show();
        // Waits for the first load to finish; requiring runs() > 0 keeps the wait from ending
        // before that load has begun, when isLoading() may still be false.
        spin([&] { return dashboard.frame()->batch()->runs() > 0 && !dashboard.frame()->isLoading(); });
        for (int r = 0; r < kRounds; ++r) {
            QElapsedTimer t;
            t.start();
            dashboard.frame()->reload();
            spin([&] { return !dashboard.frame()->isLoading(); });
            // One extra pass so the repaint of the filled panels falls inside the timed span.
            QCoreApplication::processEvents(); // the repaint of what was filled
            view.push_back(t.nsecsElapsed() / 1e6);
        }
    }
    std::printf("purchasing dashboard, 9 commands answered after 2 ms on worker threads (%d rounds):\n", kRounds);
    std::printf("  bare round trips median %7.2f ms | dashboard filled median %7.2f ms | ratio %.2f\n", median(bare),
                median(view), median(view) / median(bare));

    // A document with a 300 KB XML.
    std::vector<double> bareDoc, dialog;
    // Each round times the bare reply first, then the same answer through the dialog, restarting
    // the same timer.
    for (int r = 0; r < 10; ++r) {
        QElapsedTimer t;
        t.start();
        bool done = false;
        QObject receiver;
        whenReady(&receiver, catalogue.nfeEntradaBuscar(1), [&done](const Result<QJsonValue> &) { done = true; });
        spin([&] { return done; });
        bareDoc.push_back(t.nsecsElapsed() / 1e6);

        t.restart();
        purchasing::InboundNfeDialog d(catalogue, 1);
        d.resize(900, 720);
        d.show();
        // isLoaded() is tested before xmlToggle(), and the toggle pointer must be non-null before
        // it is clicked.
        spin([&] { return d.isLoaded() && d.xmlToggle(); });
        // Clicking the toggle shows the XML, and the single pass after it lets that display be
        // handled inside the timed span.
        d.xmlToggle()->click();
        QCoreApplication::processEvents();
        dialog.push_back(t.nsecsElapsed() / 1e6);
    }
    // Rebuilds the document only to print its size, in thousands of characters rather than bytes.
    std::printf("inbound document with a %lld KB XML (10 rounds):\n", static_cast<long long>(bigXml().size() / 1024));
    std::printf("  bare round trip median %7.2f ms | dialog filled, XML shown median %7.2f ms | ratio %.2f\n",
                median(bareDoc), median(dialog), median(dialog) / median(bareDoc));
    return 0;
}

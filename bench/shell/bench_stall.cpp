// The UI thread's longest stall through an operator's session: the real
// client stack (native bridge, session manager, catalogue, root view with
// every module) against the demo server it starts, offscreen. Phases:
//
//   login           connect, log in as admin, the launcher with its ten loads
//   launcher        the launcher refreshed ten times
//   dashboard       "Comercial" entered: its dashboard and eleven loads
//   list-open       "Pedidos de Venda" chosen in its menu
//   list-next       its next page, ten times
//   list-tabs       its filter tabs, six times
//   sort-10k        a 10,000-row unpaged answer, then sorted by a text column (until
//                   the rows show the new order)
//   log-open        the log viewer opened on 2,000 native lines
//   log-poll        the log growing by 100 lines/s for 10 s, the viewer open
//   answers-500     twenty answers of 500 rows into a list
//
// The made lists are shown inside the window, over the root view, as the
// client shows its views (never as windows of their own, whose creation the
// client never pays).
//
// The demo server caps its pages at 500 rows, so the 10,000- and 500-row
// answers are made here: JSON text parsed on a worker thread and handed to
// a PagedList through its fetch, as the catalogue hands an answer; the UI
// thread then does exactly what it does with a server's answer.
//
// Each phase prints `phase NAME longest-stall-ms X bare-ms Y ui-cpu-ms Z`:
// X the longest gap between two ticks of a 1 ms timer on the UI thread, Y
// the same timer over a bare window doing nothing for as long as the phase
// took, Z the most UI-thread CPU time between two ticks (what the client did
// in one go, whatever else the machine was doing), medians of --runs runs.
//
//     bench_stall [--runs 5] [--poll-seconds 10]

#include "app/allmodules.h"
#include "bench/shell/stallmeter.h"
#include "core/bridge/nativebridge.h"
#include "tests/e2e/demoserverprocess.h"
#include "ui/services/appstore.h"
#include "ui/services/clientlog.h"
#include "ui/services/commandcatalogue.h"
#include "ui/services/memorysecretstore.h"
#include "ui/services/sessionmanager.h"
#include "ui/services/whenready.h"
#include "ui/shell/frame/moduleframe.h"
#include "ui/shell/launcher/modulelauncher.h"
#include "ui/shell/login/loginview.h"
#include "ui/shell/logviewer/loglinemodel.h"
#include "ui/shell/logviewer/logviewer.h"
#include "ui/shell/root/mainview.h"
#include "ui/shell/root/rootview.h"
#include "ui/shell/theme/thememanager.h"
#include "ui/shell/widgets/batchloader.h"
#include "ui/shell/widgets/dashboardframe.h"
#include "ui/shell/widgets/listcolumns.h"
#include "ui/shell/widgets/pagedlist.h"
#include "ui/shell/widgets/toasthost.h"

#include <QApplication>
#include <QHeaderView>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace orvala;
using bench::Gap;

namespace {

constexpr int kTimeoutMs = 60000;

// Runs the event loop until `done` holds (or kTimeoutMs passes); false on
// time-out.
template <typename Done>
bool spinUntil(Done done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > kTimeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// One phase measured: the UI timer while `run` starts the work and `done`
// says it is over (plus a few frames for the last paint).
struct Phase
{
    Gap gap;
    qint64 ms = 0;
    bool ok = true;
};

constexpr int kTailMs = 40;

template <typename Start, typename Done>
Phase measure(Start start, Done done)
{
    Phase out;
    QElapsedTimer span;
    span.start();
    bool started = false;
    out.gap = bench::longestGap(
        [&] {
            if (!started) {
                started = true;
                start();
            }
            if (span.elapsed() > kTimeoutMs) {
                out.ok = false;
                return true;
            }
            return done();
        },
        kTailMs);
    out.ms = span.elapsed();
    return out;
}

// Rows like a listing's, `n` of them, with accented names and numeric codes.
QByteArray answerJson(int n, int seed)
{
    static const char *const first[] = {"Álvaro", "Beatriz", "Cecília", "Décio", "Érica", "Fábio",  "Gustavo", "Helena",
                                        "Ícaro",  "Joana",   "Lúcia",   "Mário", "Núbia", "Otávio", "Paulo",   "Zélia"};
    static const char *const last[] = {"Araújo", "Conceição", "Gonçalves", "Lima", "Magalhães", "Simões", "Souza"};
    QJsonArray rows;
    for (int i = 0; i < n; ++i) {
        const int k = (i * 7919 + seed * 104729) % 100003;
        rows.append(QJsonObject{
            {QStringLiteral("cod"), i + 1},
            {QStringLiteral("codigo"), QString::number(k)},
            {QStringLiteral("nome"),
             QStringLiteral("%1 %2 %3").arg(QString::fromUtf8(first[k % 16]), QString::fromUtf8(last[k % 7])).arg(k)},
            {QStringLiteral("cidade"), k % 3 ? QStringLiteral("São Paulo") : QStringLiteral("Ribeirão Preto")},
            {QStringLiteral("valor"), (k % 100000) / 100.0},
            {QStringLiteral("data"), QStringLiteral("2025-%1-%2")
                                         .arg(k % 12 + 1, 2, 10, QLatin1Char('0'))
                                         .arg(k % 28 + 1, 2, 10, QLatin1Char('0'))},
        });
    }
    const QJsonObject envelope{
        {QStringLiteral("status"), QStringLiteral("ok")},
        {QStringLiteral("data"), QJsonObject{{QStringLiteral("itens"), rows}, {QStringLiteral("total"), n}}}};
    return QJsonDocument(envelope).toJson(QJsonDocument::Compact);
}

// A list over answers made here (see the top of the file), parsed on
// `pool` like an answer off the wire.
ListSpec syntheticList(QThreadPool &pool, std::shared_ptr<QByteArray> answer, ListSpec::Paging paging, int pageSize)
{
    ListSpec spec;
    spec.title = QStringLiteral("Itens");
    spec.noneText = QStringLiteral("Nenhum item");
    spec.emptyText = QStringLiteral("Nenhum item encontrado");
    spec.errorFallback = QStringLiteral("Erro ao carregar itens");
    spec.rowsField = QStringLiteral("itens");
    spec.paging = paging;
    spec.pageSize = pageSize;
    spec.search = ListSpec::Search::None;
    spec.columns = {col::code(QStringLiteral("Código"), QStringLiteral("codigo")),
                    col::name(QStringLiteral("Nome"), QStringLiteral("nome")),
                    col::text(QStringLiteral("Cidade"), QStringLiteral("cidade")),
                    col::date(QStringLiteral("Data"), QStringLiteral("data")),
                    col::money(QStringLiteral("Valor"), QStringLiteral("valor"))};
    spec.fetch = [&pool, answer](CommandCatalogue &, const QJsonObject &) {
        const QByteArray bytes = *answer;
        return QtConcurrent::run(
            &pool, [bytes] { return Result<QJsonValue>::success(QJsonDocument::fromJson(bytes).object()); });
    };
    return spec;
}

struct Options
{
    int runs = 5;
    int pollSeconds = 10;
};

using Figures = std::map<std::string, std::vector<Phase>>;
const char *const kPhases[] = {"login",     "launcher", "dashboard", "list-open", "list-next",
                               "list-tabs", "sort-10k", "log-open",  "log-poll",  "answers-500"};

// Counts a list's finished loads.
struct LoadCounter
{
    explicit LoadCounter(PagedList *list)
    {
        QObject::connect(list, &PagedList::pageLoaded, list, [this] { ++count; });
    }
    int count = 0;
};

bool oneRun(quint16 port, const Options &options, Figures &figures)
{
    QTemporaryDir dir;
    NativeBridge bridge;
    ClientLog log;
    SessionManager session(bridge, log);
    CommandCatalogue catalogue(session);
    MemorySecretStore secrets;
    AppStore store(secrets, dir.filePath(QStringLiteral("store.json")));
    theme::ThemeManager themes;
    themes.apply(QString());
    QWidget window;
    window.setObjectName(QStringLiteral("benchWindow"));
    window.resize(1280, 800);
    auto *toasts = new ToastHost(&window);
    window.show();

    ConnectionProfile profile;
    profile.nome = QStringLiteral("Demo local");
    profile.servidor = QStringLiteral("127.0.0.1");
    profile.porta = port;
    profile.database = QStringLiteral("orvala_demo");
    profile.usuario = QStringLiteral("orvala");
    profile.senha = QStringLiteral("orvala");
    store.addProfile(profile);
    const ShellContext context{bridge, log, session, catalogue, store, themes, toasts};
    const QList<ModuleDescriptor> modules = allModules({catalogue, toasts, store, themes});

    RootView *root = nullptr;
    ModuleLauncher *launcher = nullptr;
    bool sawLoading = false;
    auto record = [&](const char *name, const Phase &p) {
        figures[name].push_back(p);
        if (!p.ok)
            std::fprintf(stderr, "phase %s did not finish in %d ms\n", name, kTimeoutMs);
        return p.ok;
    };

    // login: the root view, its connect, the login and the launcher's loads.
    bool clicked = false;
    const bool loggedIn = record(
        "login",
        measure(
            [&] {
                root = new RootView(context, modules, dir.path(), &window);
                root->resize(window.size());
                root->show();
            },
            [&] {
                auto *login = qobject_cast<LoginView *>(root->currentView());
                if (!clicked && login && login->body() == LoginView::Body::Connected && !login->companies().isEmpty()) {
                    login->findChild<QLineEdit *>(QStringLiteral("userField"))->setText(QStringLiteral("admin"));
                    login->findChild<QLineEdit *>(QStringLiteral("passwordField"))->setText(QStringLiteral("admin"));
                    login->findChild<QPushButton *>(QStringLiteral("enterButton"))->click();
                    clicked = true;
                }
                if (!launcher && root->shownView() == u"main")
                    launcher = root->findChild<ModuleLauncher *>();
                if (launcher && launcher->isLoading())
                    sawLoading = true;
                return launcher && sawLoading && !launcher->isLoading();
            }));
    if (!loggedIn)
        return false;

    record("launcher", measure([&] {},
                               [&, round = 0, waiting = false]() mutable {
                                   if (waiting && launcher->isLoading())
                                       return false;
                                   if (round == 10)
                                       return true;
                                   ++round;
                                   launcher->refresh();
                                   waiting = true;
                                   return false;
                               }));

    // dashboard: "Comercial" entered from the launcher; its first item is
    // the Sales dashboard, built, shown and filled by its eleven loads.
    auto *main = qobject_cast<MainView *>(root->currentView());
    DashboardFrame *dashboard = nullptr;
    int dashboardRuns = 0;
    record("dashboard", measure([&] { main->enterModule(QStringLiteral("comercial")); },
                                [&] {
                                    if (!dashboard) {
                                        dashboard = main->findChild<DashboardFrame *>();
                                        if (!dashboard)
                                            return false;
                                        QObject::connect(dashboard->batch(), &BatchLoader::finished, dashboard,
                                                         [&dashboardRuns] { ++dashboardRuns; });
                                    }
                                    return dashboardRuns >= 1;
                                }));

    PagedList *orders = nullptr;
    std::unique_ptr<LoadCounter> orderLoads;
    record("list-open", measure(
                            [&] {
                                main->findChild<ModuleFrame *>(QStringLiteral("moduleFrame_comercial"))
                                    ->selectItem(QStringLiteral("pedidos"));
                                orders = main->findChild<PagedList *>();
                                orderLoads = std::make_unique<LoadCounter>(orders);
                            },
                            [&] { return orderLoads->count >= 1 && !orders->isLoading(); }));
    if (!orders)
        return false;

    auto rounds = [&](int count, auto step) {
        return [&, count, step, round = 0, target = 0]() mutable {
            if (orderLoads->count < target)
                return false;
            if (round == count)
                return true;
            ++round;
            target = orderLoads->count + 1;
            step(round);
            return false;
        };
    };
    record("list-next", measure([] {}, rounds(10, [&](int) {
                                    const int pages = std::max(1, orders->pageCount());
                                    orders->loadPage((orders->page() + 1) % pages);
                                })));
    auto *tabs = orders->findChild<QTabBar *>(QStringLiteral("listTabs"));
    if (tabs && tabs->count() > 1) {
        record("list-tabs", measure([] {}, rounds(6, [&](int) {
                                        tabs->setCurrentIndex((tabs->currentIndex() + 1) % tabs->count());
                                    })));
    }

    QThreadPool parsePool;
    parsePool.setMaxThreadCount(1);
    {
        auto answer = std::make_shared<QByteArray>(answerJson(10000, 1));
        PagedList list(catalogue, syntheticList(parsePool, answer, ListSpec::Paging::Unpaged, 50), &window);
        list.setGeometry(window.rect());
        list.raise();
        LoadCounter loads(&list);
        bool sorted = false;
        record("sort-10k", measure(
                               [&] {
                                   list.show();
                                   list.reload();
                               },
                               [&] {
                                   if (loads.count < 1 || list.isLoading())
                                       return false;
                                   if (!sorted) {
                                       // A click on the "Nome" header.
                                       Q_EMIT list.table()->horizontalHeader()->sectionClicked(1);
                                       sorted = true;
                                   }
                                   // Until the rows show the new order.
                                   return !list.model()->isSorting();
                               }));
    }

    // The native log filled to its 2,000 lines, half of them listings of 50
    // customers (not timed).
    for (;;) {
        const qsizetype lines = bridge.log().get_logs().size();
        if (lines >= LogState::kMaxLines - 2)
            break;
        const qsizetype commands = std::max<qsizetype>(1, (LogState::kMaxLines - lines) / 2);
        qsizetype answered = 0;
        for (qsizetype i = 0; i < commands; ++i) {
            whenReady(&window,
                      i % 2 ? catalogue.send(QStringLiteral("auth"), QStringLiteral("ping"))
                            : catalogue.send(QStringLiteral("cliente"), QStringLiteral("listar"),
                                             {{QStringLiteral("limite"), 50}}),
                      [&answered](const Result<QJsonValue> &) { ++answered; });
        }
        if (!spinUntil([&] { return answered == commands; }))
            return false;
    }
    const qsizetype logLines = bridge.log().get_logs().size();
    LogViewer *viewer = nullptr;
    record("log-open", measure([&] { Q_EMIT main->logsRequested(); },
                               [&] {
                                   if (!viewer)
                                       viewer = root->findChild<LogViewer *>();
                                   return viewer && viewer->nativeModel()->totalCount() >= logLines;
                               }));
    if (viewer) {
        QTimer ping;
        ping.setInterval(20); // 50 commands a second, two lines each
        QObject::connect(&ping, &QTimer::timeout, &window, [&] {
            whenReady(&window, catalogue.send(QStringLiteral("auth"), QStringLiteral("ping")),
                      [](const Result<QJsonValue> &) {});
        });
        QElapsedTimer span;
        record("log-poll", measure(
                               [&] {
                                   span.start();
                                   ping.start();
                               },
                               [&] { return span.elapsed() >= options.pollSeconds * 1000; }));
        ping.stop();
    }

    {
        auto answer = std::make_shared<QByteArray>(answerJson(500, 2));
        PagedList list(catalogue, syntheticList(parsePool, answer, ListSpec::Paging::Limit, 500), &window);
        list.setGeometry(window.rect());
        list.raise();
        LoadCounter loads(&list);
        record("answers-500", measure(
                                  [&] {
                                      list.show();
                                      list.reload();
                                  },
                                  [&, target = 1]() mutable {
                                      if (loads.count < target || list.isLoading())
                                          return false;
                                      if (target == 20)
                                          return true;
                                      ++target;
                                      list.reload();
                                      return false;
                                  }));
    }
    delete root;
    return true;
}

Gap bare(qint64 ms)
{
    QWidget window;
    window.setObjectName(QStringLiteral("bareWindow"));
    window.resize(1280, 800);
    window.show();
    QElapsedTimer span;
    span.start();
    return bench::longestGap([&] { return span.elapsed() >= ms; }, kTailMs);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Options options;
    const QStringList args = QCoreApplication::arguments();
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        if (args.at(i) == u"--runs")
            options.runs = std::max(1, args.at(i + 1).toInt());
        else if (args.at(i) == u"--poll-seconds")
            options.pollSeconds = std::max(1, args.at(i + 1).toInt());
    }

    test::DemoServerProcess server;
    QString error;
    if (!server.start({}, &error)) {
        std::fprintf(stderr, "demo server: %s\n", qPrintable(error));
        return 1;
    }

    Figures figures;
    std::map<std::string, std::vector<Gap>> bareGaps;
    for (int run = 0; run < options.runs; ++run) {
        if (!oneRun(server.port(), options, figures)) {
            std::fprintf(stderr, "run %d failed\n", run + 1);
            return 1;
        }
        // The bare window for as long as each phase of this run took.
        for (const char *name : kPhases) {
            const auto found = figures.find(name);
            if (found != figures.end() && found->second.size() == size_t(run + 1))
                bareGaps[name].push_back(bare(found->second.back().ms));
        }
    }

    std::printf("# offscreen, %d runs, medians; stall = longest gap between ticks of a 1 ms UI-thread timer\n",
                options.runs);
    for (const char *name : kPhases) {
        const auto found = figures.find(name);
        if (found == figures.end())
            continue;
        std::vector<double> wall, cpu, bareWall, phaseMs;
        for (const Phase &p : found->second) {
            wall.push_back(p.gap.wallMs);
            cpu.push_back(p.gap.cpuMs);
            phaseMs.push_back(double(p.ms));
        }
        for (const Gap &g : bareGaps[name])
            bareWall.push_back(g.wallMs);
        std::printf("phase %s longest-stall-ms %.1f bare-ms %.1f ui-cpu-ms %.1f (phase %.0f ms)\n", name,
                    bench::median(wall), bench::median(bareWall), bench::median(cpu), bench::median(phaseMs));
    }
    return 0;
}

// Prints how long the client takes from its start to the first paint of the
// login view, beside the first paint of a bare main window, each measured in
// a process of its own (fonts, style and platform start cold in both), and
// whether the window's first frame already held the login view.
//
//     bench_firstpaint [--runs 7]          (under the platform QT_QPA_PLATFORM
//                                           names; offscreen when unset)
//
// Two figures per side: from main() and from the start of the event loop.
// The child processes are this program with --child client or --child bare.

#include "app/clientstartup.h"
#include "ui/services/memorysecretstore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QPaintEvent>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace orvala;

namespace {

QElapsedTimer g_sinceMain;

// Records the first paint of the window and the first paint of its content.
class PaintWatch : public QObject
{
public:
    PaintWatch(QWidget *window, std::function<QWidget *()> content) : m_window(window), m_content(std::move(content)) {}

    qint64 execAt = -1;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint || !watched->isWidgetType())
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        if (widget->window() != m_window)
            return false;
        const qint64 now = g_sinceMain.nsecsElapsed();
        QWidget *content = m_content();
        // The first frame holds the content when it is already shown in the
        // window as the window's first paint begins.
        if (m_contentInFirstFrame < 0)
            m_contentInFirstFrame = content && content->isVisible() ? 1 : 0;
        if (content && (widget == content || content->isAncestorOf(widget))) {
            std::printf("main-ms %.2f exec-ms %.2f content-in-first-frame %d\n", now / 1e6, (now - execAt) / 1e6,
                        m_contentInFirstFrame);
            std::fflush(stdout);
            QCoreApplication::exit(0);
        }
        return false;
    }

private:
    QWidget *m_window;
    std::function<QWidget *()> m_content;
    int m_contentInFirstFrame = -1;
};

int child(int argc, char **argv, bool client)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    MemorySecretStore secrets;
    if (client) {
        QApplication::setApplicationName(QStringLiteral("OrvalaERP"));
        QApplication::setOrganizationName(QStringLiteral("Orvala"));
        QApplication::setApplicationDisplayName(QStringLiteral("Orvala ERP"));
        ClientStartup startup(dir.path(), secrets);
        PaintWatch watch(&startup.window(), [&startup] { return startup.window().centralWidget(); });
        app.installEventFilter(&watch);
        startup.start();
        watch.execAt = g_sinceMain.nsecsElapsed();
        return QApplication::exec();
    }
    QMainWindow window;
    auto *central = new QWidget(&window);
    window.setCentralWidget(central);
    window.resize(1280, 800);
    PaintWatch watch(&window, [central] { return central; });
    app.installEventFilter(&watch);
    window.showMaximized();
    watch.execAt = g_sinceMain.nsecsElapsed();
    return QApplication::exec();
}

struct Figures
{
    std::vector<double> fromMain, fromExec;
    int contentFirst = 0;
};

bool runChild(const QString &program, const char *kind, Figures &out)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments({QStringLiteral("--child"), QLatin1StringView(kind)});
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start();
    if (!process.waitForFinished(60000))
        return false;
    double mainMs = 0, execMs = 0;
    int content = 0;
    const QByteArray line = process.readAllStandardOutput();
    if (std::sscanf(line.constData(), "main-ms %lf exec-ms %lf content-in-first-frame %d", &mainMs, &execMs, &content)
        != 3)
        return false;
    out.fromMain.push_back(mainMs);
    out.fromExec.push_back(execMs);
    out.contentFirst += content;
    return true;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    g_sinceMain.start();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc >= 3 && qstrcmp(argv[1], "--child") == 0)
        return child(argc, argv, qstrcmp(argv[2], "client") == 0);

    int runs = 7;
    if (argc >= 3 && qstrcmp(argv[1], "--runs") == 0)
        runs = std::max(1, atoi(argv[2]));
    const QString self = QString::fromLocal8Bit(argv[0]);
    Figures client, bare;
    for (int i = 0; i < runs; ++i) {
        if (!runChild(self, "client", client) || !runChild(self, "bare", bare)) {
            std::fprintf(stderr, "a child process failed\n");
            return 1;
        }
    }
    std::printf("first paint, %s, median of %d processes each\n", qgetenv("QT_QPA_PLATFORM").constData(), runs);
    std::printf("  %-34s from main %8.2f ms, from exec %8.2f ms\n", "bare main window", median(bare.fromMain),
                median(bare.fromExec));
    std::printf("  %-34s from main %8.2f ms, from exec %8.2f ms\n", "client, login view painted",
                median(client.fromMain), median(client.fromExec));
    std::printf("  ratio client / bare: from main %.2f, from exec %.2f; login view in the first frame: %d of %d\n",
                median(client.fromMain) / median(bare.fromMain), median(client.fromExec) / median(bare.fromExec),
                client.contentFirst, runs);
    return 0;
}

// orvala-screens as the operator runs it: against the real demo server (its
// own, started by the tool), filtered by theme and screen, at a chosen size,
// with index.tsv beside the images; and usage errors refused before anything
// starts.

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

#ifndef ORVALA_SCREENS_PATH
#error "ORVALA_SCREENS_PATH must name the orvala-screens executable"
#endif

namespace {

// Holds the outcome of one tool run. exitCode stays -1 when the tool times out or does not exit
// normally.
struct ToolRun
{
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the tool on the offscreen platform so it can render without a display. It waits up to
// timeoutMs, which is three minutes by default.
ToolRun runTool(const QStringList &arguments, int timeoutMs = 180000)
{
    QProcess tool;
    tool.setProgram(QStringLiteral(ORVALA_SCREENS_PATH));
    tool.setArguments(arguments);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    tool.setProcessEnvironment(env);
    tool.start();
    ToolRun run;
    // On timeout the process is killed and waited for, so it does not outlive the test. In that
    // case err carries a marker and no output is read.
    if (!tool.waitForFinished(timeoutMs)) {
        tool.kill();
        tool.waitForFinished();
        run.err = QStringLiteral("orvala-screens não terminou");
        return run;
    }
    // A crash is mapped to -1, so only a normal exit contributes a real exit code.
    run.exitCode = tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
    run.out = QString::fromUtf8(tool.readAllStandardOutput());
    run.err = QString::fromUtf8(tool.readAllStandardError());
    return run;
}

} // namespace

TEST(EndToEndScreens, RendersTheChosenScreensAndIndexesThem)
{
    QTemporaryDir out;
    // Asks for two themes, three views and a size of 1024x700, with a settle value of 100.
    const ToolRun run =
        runTool({QStringLiteral("--out"), out.path(), QStringLiteral("--theme"), QStringLiteral("light"),
                 QStringLiteral("--theme"), QStringLiteral("slate"), QStringLiteral("--view"),
                 QStringLiteral("comercial/clientes"), QStringLiteral("--view"), QStringLiteral("compras/fornecedores"),
                 QStringLiteral("--view"), QStringLiteral("shell/login"), QStringLiteral("--size"),
                 QStringLiteral("1024x700"), QStringLiteral("--settle"), QStringLiteral("100")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString() << run.out.toStdString();

    QFile index(out.filePath(QStringLiteral("index.tsv")));
    ASSERT_TRUE(index.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(index.readAll()).split(u'\n', Qt::SkipEmptyParts);
    // The expected order is the header, then the login screen for each theme, then the remaining
    // views grouped by theme in the order given. That makes six rows: two themes times three
    // views.
    const QStringList expected{
        QStringLiteral("theme\tmodule\titem\ttitle\tfile\tkind"),
        QStringLiteral("light\tshell\tlogin\tLogin\tlight/login.png\tview"),
        QStringLiteral("slate\tshell\tlogin\tLogin\tslate/login.png\tview"),
        QStringLiteral("light\tcomercial\tclientes\tClientes\tlight/comercial-clientes.png\tview"),
        QStringLiteral("light\tcompras\tfornecedores\tFornecedores\tlight/compras-fornecedores.png\tview"),
        QStringLiteral("slate\tcomercial\tclientes\tClientes\tslate/comercial-clientes.png\tview"),
        QStringLiteral("slate\tcompras\tfornecedores\tFornecedores\tslate/compras-fornecedores.png\tview"),
    };
    EXPECT_EQ(lines, expected);
    // Column 4 of each row is the image path relative to out, and every image must be exactly the
    // requested size.
    for (const QString &line : lines.mid(1)) {
        const QImage image(out.filePath(line.section(u'\t', 4, 4)));
        EXPECT_EQ(image.size(), QSize(1024, 700)) << line.toStdString();
    }
    // Nothing but what was asked for.
    EXPECT_FALSE(QFile::exists(out.filePath(QStringLiteral("dark"))));
    EXPECT_FALSE(QFile::exists(out.filePath(QStringLiteral("light/launcher.png"))));
}

TEST(EndToEndScreens, UnknownNamesAreUsageErrors)
{
    struct Case
    {
        QStringList arguments;
        QString message;
    };
    // Each case supplies one unknown theme, view or size name, and every case must exit with code
    // 2.
    const Case cases[] = {
        {{QStringLiteral("--theme"), QStringLiteral("sepia")},
         QStringLiteral("erro: tema desconhecido: \"sepia\" (use dark, slate ou light)")},
        {{QStringLiteral("--view"), QStringLiteral("comercial/inexistente")},
         QStringLiteral("erro: tela desconhecida: \"comercial/inexistente\"")},
        {{QStringLiteral("--size"), QStringLiteral("grande")}, QStringLiteral("erro: tamanho inválido: \"grande\"")},
    };
    for (const Case &c : cases) {
        QTemporaryDir out;
        // A shorter timeout is used because a usage error must be refused before any rendering.
        const ToolRun run = runTool(QStringList{QStringLiteral("--out"), out.path()} + c.arguments, 30000);
        EXPECT_EQ(run.exitCode, 2) << c.arguments.join(u' ').toStdString();
        // (Qt may write its own notes to stderr first.)
        const QStringList lines = run.err.split(u'\n');
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const QString &l) { return l.startsWith(c.message); }))
            << run.err.toStdString();
        // No demo-server text on stdout and no index.tsv show that the tool stopped before
        // starting the server or writing anything.
        EXPECT_FALSE(run.out.contains(QStringLiteral("servidor de demonstração"))) << run.out.toStdString();
        EXPECT_FALSE(QFile::exists(out.filePath(QStringLiteral("index.tsv"))));
    }
}

/*
 * Tests the screenshot tool's option parsing and the tab-separated index it writes. Each
 * ScreensOptions test builds an argument list through a helper that puts a program name first,
 * then checks the parsed fields: themes and views, window size, output folder, server port, settle
 * time, scale, focus and palette. When input is bad, the tests check the Portuguese text in the
 * error field instead, and they expect that field to be empty on success. The last test checks
 * that ScreenShot::index writes a header and then one row per image.
 */
#include "app/screenshot.h"
#include "app/screensoptions.h"

#include <gtest/gtest.h>

using namespace orvala;

namespace {

// The caller gives parse the allowed themes and views, and the default theme list comes back equal
// to this one in this same order.
const QStringList kThemes{QStringLiteral("dark"), QStringLiteral("slate"), QStringLiteral("light")};
const QStringList kViews{QStringLiteral("shell/login"), QStringLiteral("comercial/clientes"),
                         QStringLiteral("comercial/caixa"), QStringLiteral("setup/banco")};

ScreensOptions parse(const QString &line)
{
    QStringList arguments{QStringLiteral("orvala-screens")};
    // Splitting an empty string gives one empty element, which would reach parse as a stray
    // positional argument, so no options leaves only the program name.
    if (!line.isEmpty())
        arguments += line.split(u' ');
    return ScreensOptions::parse(arguments, kThemes, kViews);
}

} // namespace

TEST(ScreensOptions, DefaultsRenderEveryThemeAndScreenAt1280x800)
{
    const ScreensOptions o = parse({});
    EXPECT_EQ(o.error, QString());
    EXPECT_EQ(o.themes, kThemes);
    // An empty view list stands for every screen, so wants accepts any of them.
    EXPECT_TRUE(o.views.isEmpty());
    EXPECT_TRUE(o.wants(QStringLiteral("setup/banco")));
    EXPECT_EQ(o.size, QSize(1280, 800));
    EXPECT_EQ(o.outDir, QStringLiteral("build/screens"));
    // Zero is the default value, even though an explicit --server-port 0 is rejected further down.
    EXPECT_EQ(o.serverPort, 0);
    EXPECT_EQ(o.settleMs, 300);
    EXPECT_FALSE(o.help || o.listViews);
}

TEST(ScreensOptions, FiltersAreRepeatableAndKeptOnceInTheOrderGiven)
{
    struct Case
    {
        QString line;
        QStringList themes;
        QStringList views;
        QSize size;
    };
    // Duplicates are dropped and the first occurrence is kept, so light, dark, light gives light
    // then dark. Both "--opt value" and "--opt=value" work, the size separator may be a capital X,
    // and 7680x4320 is accepted because the upper bound is inclusive.
    const Case cases[] = {
        {QStringLiteral("--theme light --theme dark --theme light"),
         {QStringLiteral("light"), QStringLiteral("dark")},
         {},
         {1280, 800}},
        {QStringLiteral("--view setup/banco --view=comercial/clientes --view setup/banco"),
         kThemes,
         {QStringLiteral("setup/banco"), QStringLiteral("comercial/clientes")},
         {1280, 800}},
        {QStringLiteral("--theme=slate --view shell/login --size 1920x1080"),
         {QStringLiteral("slate")},
         {QStringLiteral("shell/login")},
         {1920, 1080}},
        {QStringLiteral("--size=640X480"), kThemes, {}, {640, 480}},
        {QStringLiteral("--size 7680x4320"), kThemes, {}, {7680, 4320}},
    };
    for (const Case &c : cases) {
        const ScreensOptions o = parse(c.line);
        EXPECT_EQ(o.error, QString()) << c.line.toStdString();
        EXPECT_EQ(o.themes, c.themes) << c.line.toStdString();
        EXPECT_EQ(o.views, c.views) << c.line.toStdString();
        EXPECT_EQ(o.size, c.size) << c.line.toStdString();
    }
    // With a view filter, wants is true only for the listed screens.
    const ScreensOptions o = parse(QStringLiteral("--view comercial/clientes"));
    EXPECT_TRUE(o.wants(QStringLiteral("comercial/clientes")));
    EXPECT_FALSE(o.wants(QStringLiteral("comercial/caixa")));
    EXPECT_FALSE(o.wants(QStringLiteral("shell/login")));
}

TEST(ScreensOptions, UsageErrorsSayWhatIsWrongInPortuguese)
{
    struct Case
    {
        QString line;
        QString error;
    };
    // Theme names are compared case-sensitively, so Dark fails. A view must be one of the listed
    // module/item names. Both size bounds are inclusive, so 639 and 7681 fail. The port must be 1
    // to 65535, the settle time must not be negative, and the scale must be one of four fixed
    // values. An unknown option is named without its dashes.
    const Case cases[] = {
        {QStringLiteral("--theme azul"), QStringLiteral("tema desconhecido: \"azul\" (use dark, slate ou light)")},
        {QStringLiteral("--theme dark --theme Dark"),
         QStringLiteral("tema desconhecido: \"Dark\" (use dark, slate ou light)")},
        {QStringLiteral("--view comercial/nada"),
         QStringLiteral("tela desconhecida: \"comercial/nada\" (use módulo/item, como comercial/clientes; --list "
                        "mostra todas)")},
        {QStringLiteral("--view clientes"),
         QStringLiteral("tela desconhecida: \"clientes\" (use módulo/item, como comercial/clientes; --list mostra "
                        "todas)")},
        {QStringLiteral("--size 1280"),
         QStringLiteral("tamanho inválido: \"1280\" (use LARGURAxALTURA, de 640x480 a 7680x4320, como 1280x800)")},
        {QStringLiteral("--size 639x480"),
         QStringLiteral("tamanho inválido: \"639x480\" (use LARGURAxALTURA, de 640x480 a 7680x4320, como 1280x800)")},
        {QStringLiteral("--size 7681x4320"),
         QStringLiteral("tamanho inválido: \"7681x4320\" (use LARGURAxALTURA, de 640x480 a 7680x4320, como "
                        "1280x800)")},
        {QStringLiteral("--size -1280x800"),
         QStringLiteral("tamanho inválido: \"-1280x800\" (use LARGURAxALTURA, de 640x480 a 7680x4320, como "
                        "1280x800)")},
        {QStringLiteral("--server-port 0"), QStringLiteral("porta inválida: \"0\" (use um número de 1 a 65535)")},
        {QStringLiteral("--server-port 65536"),
         QStringLiteral("porta inválida: \"65536\" (use um número de 1 a 65535)")},
        {QStringLiteral("--settle -1"), QStringLiteral("tempo inválido: \"-1\" (use milissegundos, como 300)")},
        {QStringLiteral("--scale 3"), QStringLiteral("escala inválida: \"3\" (use 1, 1.25, 1.5 ou 2)")},
        {QStringLiteral("--scale 1.3"), QStringLiteral("escala inválida: \"1.3\" (use 1, 1.25, 1.5 ou 2)")},
        {QStringLiteral("--temas dark"), QStringLiteral("opção desconhecida: \"temas\"")},
        {QStringLiteral("light"), QStringLiteral("argumento inesperado: \"light\"")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(parse(c.line).error, c.error) << c.line.toStdString();
    // A missing value is an error too (Qt words that part).
    EXPECT_TRUE(parse(QStringLiteral("--theme")).error.startsWith(QStringLiteral("argumentos inválidos: ")));
}

TEST(ScreensOptions, ScaleIsOneOfTheLaptopScalesAndFoundBeforeTheApplication)
{
    const struct
    {
        const char *line;
        double scale;
    } cases[] = {{"", 1}, {"--scale 1.25", 1.25}, {"--scale=1,5", 1.5}, {"--scale 2", 2}, {"--scale 2.0", 2}};
    for (const auto &c : cases) {
        const ScreensOptions o = parse(QString::fromLatin1(c.line));
        EXPECT_EQ(o.error, QString()) << c.line;
        EXPECT_EQ(o.scale, c.scale) << c.line;
    }
    // scaleArgument takes only the raw arguments, with no theme or view lists. It returns the text
    // after --scale in either spelling, unparsed, even when other options come before it, and an
    // empty string when --scale is absent.
    EXPECT_EQ(ScreensOptions::scaleArgument({QStringLiteral("orvala-screens"), QStringLiteral("--view"),
                                             QStringLiteral("shell/login"), QStringLiteral("--scale"),
                                             QStringLiteral("1.5")}),
              QStringLiteral("1.5"));
    EXPECT_EQ(ScreensOptions::scaleArgument({QStringLiteral("orvala-screens"), QStringLiteral("--scale=2")}),
              QStringLiteral("2"));
    EXPECT_EQ(ScreensOptions::scaleArgument({QStringLiteral("orvala-screens")}), QString());
}

TEST(ScreensOptions, FocusAndPaletteShowTheKeyboardOnEachModuleScreen)
{
    const ScreensOptions none = parse({});
    EXPECT_TRUE(none.focus.isEmpty());
    // palette is an optional, so leaving the option out is different from giving it an empty text;
    // the helper cannot produce an empty argument, which is why that case is built by hand.
    EXPECT_FALSE(none.palette.has_value());
    const ScreensOptions o = parse(QStringLiteral("--focus listRefresh --palette nfe"));
    EXPECT_EQ(o.error, QString());
    EXPECT_EQ(o.focus, QStringLiteral("listRefresh"));
    EXPECT_EQ(o.palette, QStringLiteral("nfe"));
    // An empty text opens the palette with everything in it.
    EXPECT_EQ(ScreensOptions::parse({QStringLiteral("orvala-screens"), QStringLiteral("--palette"), QString()}, kThemes,
                                    kViews)
                  .palette,
              QString());
}

TEST(ScreensOptions, HelpAndListStopBeforeRendering)
{
    const ScreensOptions help = parse(QStringLiteral("--help"));
    EXPECT_TRUE(help.help);
    EXPECT_EQ(help.error, QString());
    // Help leaves error empty, and its text names each of these options.
    for (const char *option : {"--theme", "--view", "--size", "--list", "--out", "--server-port", "--settle"})
        EXPECT_TRUE(help.helpText.contains(QLatin1StringView(option))) << option;
    EXPECT_TRUE(parse(QStringLiteral("--list")).listViews);
}

TEST(ScreensIndex, OneRowPerImageWithItsKindAndSixColumnsAlways)
{
    // The second title holds a tab and a newline, which would split a column or a row, so the
    // index turns each one into a space.
    const QList<ScreenShot> shots{
        {QStringLiteral("dark"), QStringLiteral("comercial"), QStringLiteral("clientes"), QStringLiteral("Clientes"),
         QStringLiteral("dark/comercial-clientes.png"), true},
        {QStringLiteral("light"), QStringLiteral("setup"), QStringLiteral("banco"), QStringLiteral("Banco\tde\nDados"),
         QStringLiteral("light/setup-banco.png"), false},
    };
    // The kind column comes from the shot's boolean: true writes view and false writes
    // placeholder.
    EXPECT_EQ(ScreenShot::index(shots),
              QByteArray("theme\tmodule\titem\ttitle\tfile\tkind\n"
                         "dark\tcomercial\tclientes\tClientes\tdark/comercial-clientes.png\tview\n"
                         "light\tsetup\tbanco\tBanco de Dados\tlight/setup-banco.png\tplaceholder\n"));
    // An empty list still writes the header row.
    EXPECT_EQ(ScreenShot::index({}), QByteArray("theme\tmodule\titem\ttitle\tfile\tkind\n"));
}

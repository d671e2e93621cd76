/*
 * Turns the orvala-screens command line into a ScreensOptions value, checking each option and
 * stopping at the first problem. parse declares the options on a QCommandLineParser, then reads
 * help, positional arguments, scale, port, settle time, size, themes and views in that order. The
 * first failure sets error and returns at once, so later fields keep their defaults. scaleArgument
 * scans the raw arguments without a parser, so it can run before the application object is made.
 * The unnamed helpers format names for messages and drop repeated values.
 */
#include "app/screensoptions.h"

#include <QCommandLineParser>
#include <QRegularExpression>

namespace orvala {

namespace {

QString quoted(const QString &text)
{
    return u'"' + text + u'"';
}

// "a, b ou c"
QString alternatives(const QStringList &names)
{
    // With fewer than two names the list is joined as it is: one name gives itself, none gives an
    // empty string. For a, b, c this is "a, b" plus " ou c".
    if (names.size() < 2)
        return names.join(QString());
    return names.mid(0, names.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" ou ") + names.last();
}

// Each name once, in the order first given.
QStringList once(const QStringList &names)
{
    // Keeps the first occurrence of each name, so b, a, b gives b, a.
    QStringList out;
    for (const QString &name : names) {
        if (!out.contains(name))
            out.append(name);
    }
    return out;
}

} // namespace

std::optional<double> ScreensOptions::scaleFrom(const QString &text)
{
    // Compared as text, so only these exact spellings pass after normalising; "1.50" and "2.00"
    // are rejected.
    static const QStringList accepted{QStringLiteral("1"), QStringLiteral("1.25"), QStringLiteral("1.5"),
                                      QStringLiteral("2")};
    QString t = text.trimmed();
    // A decimal comma becomes a point and one trailing ".0" is dropped: " 2,0 " trims to "2,0",
    // becomes "2.0", then "2", which is read as 2.0.
    t.replace(u',', u'.');
    if (t.endsWith(QStringLiteral(".0")))
        t.chop(2);
    if (!accepted.contains(t))
        return std::nullopt;
    return t.toDouble();
}

QString ScreensOptions::scaleArgument(const QStringList &arguments)
{
    // Starts at 1 to skip the program name; the first --scale found wins.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &a = arguments.at(i);
        // A bare --scale as the last argument has no value and is passed over, so the loop ends
        // and returns an empty string.
        if (a == u"--scale" && i + 1 < arguments.size())
            return arguments.at(i + 1);
        if (a.startsWith(QStringLiteral("--scale=")))
            return a.mid(8);
    }
    return {};
}

ScreensOptions ScreensOptions::parse(const QStringList &arguments, const QStringList &knownThemes,
                                     const QStringList &knownViews)
{
    ScreensOptions options;
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Grava cada tela do cliente com os dados de demonstração, em cada tema, como PNG, e um index.tsv "
        "com a lista das imagens."));
    const QCommandLineOption helpOption({QStringLiteral("h"), QStringLiteral("help")},
                                        QStringLiteral("Mostra esta ajuda."));
    // Defaults for --out and --settle come from the struct's own initialisers, so value() returns
    // them when the option is absent.
    const QCommandLineOption outOption(QStringLiteral("out"), QStringLiteral("Pasta de saída (build/screens)."),
                                       QStringLiteral("DIR"), options.outDir);
    const QCommandLineOption portOption(QStringLiteral("server-port"),
                                        QStringLiteral("Usa o servidor de demonstração já ativo em 127.0.0.1:N."),
                                        QStringLiteral("N"));
    const QCommandLineOption settleOption(QStringLiteral("settle"),
                                          QStringLiteral("Milissegundos sem comandos antes de cada imagem (300)."),
                                          QStringLiteral("MS"), QString::number(options.settleMs));
    const QCommandLineOption themeOption(
        QStringLiteral("theme"),
        QStringLiteral("Só este tema (%1); repetível. Sem ele, todos.").arg(knownThemes.join(QStringLiteral(", "))),
        QStringLiteral("NOME"));
    const QCommandLineOption viewOption(
        QStringLiteral("view"),
        QStringLiteral("Só esta tela, como comercial/clientes; repetível. Sem ele, todas (veja --list)."),
        QStringLiteral("MODULO/ITEM"));
    const QCommandLineOption sizeOption(
        QStringLiteral("size"),
        QStringLiteral("Tamanho da janela em pixels (%1x%2).").arg(kDefaultSize.width()).arg(kDefaultSize.height()),
        QStringLiteral("LxA"));
    const QCommandLineOption listOption(QStringLiteral("list"),
                                        QStringLiteral("Lista as telas que --view aceita e termina."));
    // The default "1" means scaleFrom always receives text, even when --scale is not given.
    const QCommandLineOption scaleOption(
        QStringLiteral("scale"),
        QStringLiteral("Escala da tela, como num notebook a 125–200 %: 1, 1.25, 1.5 ou 2 (1). As imagens têm o "
                       "tamanho da janela vezes a escala."),
        QStringLiteral("F"), QStringLiteral("1"));
    const QCommandLineOption focusOption(
        QStringLiteral("focus"),
        QStringLiteral("Dá o foco do teclado a este controle (objectName) antes de gravar cada tela de módulo."),
        QStringLiteral("NOME"));
    const QCommandLineOption paletteOption(
        QStringLiteral("palette"),
        QStringLiteral("Abre a paleta de comandos com este texto digitado antes de gravar cada tela de módulo."),
        QStringLiteral("TEXTO"));
    parser.addOptions({helpOption, outOption, portOption, settleOption, themeOption, viewOption, sizeOption, listOption,
                       scaleOption, focusOption, paletteOption});
    // Taken before parsing, so helpText is filled even when an error is returned.
    options.helpText = parser.helpText();

    // Unknown options and an option missing its value make parse fail; this runs before the --help
    // check, so "--help --bogus" reports the unknown option.
    if (!parser.parse(arguments)) {
        // The first unknown option is named; any other failure, such as a missing value, uses the
        // parser's own error text.
        const QStringList unknown = parser.unknownOptionNames();
        options.error = unknown.isEmpty() ? QStringLiteral("argumentos inválidos: ") + parser.errorText()
                                          : QStringLiteral("opção desconhecida: ") + quoted(unknown.first());
        return options;
    }
    // --help returns before any value is read, so a bad --size given with it goes unreported.
    if (parser.isSet(helpOption)) {
        options.help = true;
        return options;
    }
    if (!parser.positionalArguments().isEmpty()) {
        options.error = QStringLiteral("argumento inesperado: ") + quoted(parser.positionalArguments().first());
        return options;
    }

    options.outDir = parser.value(outOption);
    options.focus = parser.value(focusOption);
    // Only a given --palette sets the optional, so --palette "" stays distinct from no --palette.
    if (parser.isSet(paletteOption))
        options.palette = parser.value(paletteOption);
    // --list does not return early; the options after it are still checked.
    options.listViews = parser.isSet(listOption);
    const std::optional<double> scale = scaleFrom(parser.value(scaleOption));
    if (!scale) {
        options.error = QStringLiteral("escala inválida: ") + quoted(parser.value(scaleOption))
                        + QStringLiteral(" (use 1, 1.25, 1.5 ou 2)");
        return options;
    }
    options.scale = *scale;

    if (parser.isSet(portOption)) {
        bool ok = false;
        const uint port = parser.value(portOption).toUInt(&ok);
        // toUInt fails on signs and non-digits; 0 and anything past 65535, such as 70000, are
        // rejected before the narrowing cast.
        if (!ok || port == 0 || port > 65535) {
            options.error = QStringLiteral("porta inválida: ") + quoted(parser.value(portOption))
                            + QStringLiteral(" (use um número de 1 a 65535)");
            return options;
        }
        options.serverPort = static_cast<quint16>(port);
    }

    // Zero is accepted; a negative or non-numeric value, such as "-5" or "abc", is an error.
    bool settleOk = false;
    options.settleMs = parser.value(settleOption).toInt(&settleOk);
    if (!settleOk || options.settleMs < 0) {
        options.error = QStringLiteral("tempo inválido: ") + quoted(parser.value(settleOption))
                        + QStringLiteral(" (use milissegundos, como 300)");
        return options;
    }

    if (parser.isSet(sizeOption)) {
        // Up to five digits on each side, separated by x, X or ×, after trimming; "1920x1080"
        // passes, while "99999x10" matches but fails the bounds below.
        static const QRegularExpression pattern(QStringLiteral("^(\\d{1,5})[xX×](\\d{1,5})$"));
        const QString text = parser.value(sizeOption).trimmed();
        const auto match = pattern.match(text);
        const QSize size = match.hasMatch() ? QSize(match.captured(1).toInt(), match.captured(2).toInt()) : QSize();
        // Each side is checked on its own against the minimum and maximum, so 800x400 fails on
        // height alone.
        if (!match.hasMatch() || size.width() < kMinimumSize.width() || size.height() < kMinimumSize.height()
            || size.width() > kMaximumSize.width() || size.height() > kMaximumSize.height()) {
            options.error = QStringLiteral("tamanho inválido: %1 (use LARGURAxALTURA, de %2x%3 a %4x%5, como %6x%7)")
                                .arg(quoted(parser.value(sizeOption)))
                                .arg(kMinimumSize.width())
                                .arg(kMinimumSize.height())
                                .arg(kMaximumSize.width())
                                .arg(kMaximumSize.height())
                                .arg(kDefaultSize.width())
                                .arg(kDefaultSize.height());
            return options;
        }
        options.size = size;
    }

    // Repeated --theme values are kept once in the order given; the first unknown one is reported
    // along with every known name, as "a, b ou c".
    options.themes = once(parser.values(themeOption));
    for (const QString &theme : std::as_const(options.themes)) {
        if (!knownThemes.contains(theme)) {
            options.error =
                QStringLiteral("tema desconhecido: %1 (use %2)").arg(quoted(theme), alternatives(knownThemes));
            return options;
        }
    }
    // No --theme means every known theme, in knownThemes' order.
    if (options.themes.isEmpty())
        options.themes = knownThemes;

    // Unlike themes, no --view leaves views empty, which wants() reads as every screen.
    options.views = once(parser.values(viewOption));
    for (const QString &view : std::as_const(options.views)) {
        if (!knownViews.contains(view)) {
            options.error = QStringLiteral("tela desconhecida: %1 (use módulo/item, como comercial/clientes; "
                                           "--list mostra todas)")
                                .arg(quoted(view));
            return options;
        }
    }
    return options;
}

} // namespace orvala

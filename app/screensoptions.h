#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>

namespace orvala {

// What one run of orvala-screens renders and where, read from its command
// line. A usage error (unknown option, theme or screen, a bad size, port or
// settle time) leaves `error` set, in Portuguese, for exit status 2.
struct ScreensOptions
{
    static constexpr QSize kDefaultSize{1280, 800};
    static constexpr QSize kMinimumSize{640, 480};
    static constexpr QSize kMaximumSize{7680, 4320};

    QString outDir = QStringLiteral("build/screens");
    quint16 serverPort = 0; // 0: start a demo server of its own
    int settleMs = 300;
    QSize size = kDefaultSize;
    QStringList themes; // in the order given, each once; every theme when none is given
    QStringList views;  // "module/item", in the order given, each once; empty: every screen
    bool listViews = false;
    double scale = 1; // the device pixel ratio the screens are drawn at
    // Before each module screen is saved: the control (objectName) that gets
    // the keyboard focus, to show its focus ring; the text typed into the
    // command palette, opened over the screen.
    QString focus{};
    std::optional<QString> palette{};
    bool help = false;
    QString helpText;
    QString error;

    // Reads `arguments` (the program name first). `knownThemes` and
    // `knownViews` ("module/item") are the names --theme and --view accept.
    // 1, 1.25, 1.5 or 2 from `text` (a decimal comma is read too); nothing
    // for any other value.
    static std::optional<double> scaleFrom(const QString &text);
    // The text given to --scale among `arguments` (empty when absent): it
    // must be known before the application object is made.
    static QString scaleArgument(const QStringList &arguments);

    static ScreensOptions parse(const QStringList &arguments, const QStringList &knownThemes,
                                const QStringList &knownViews);

    // Whether the screen `view` ("module/item") is to be rendered.
    bool wants(const QString &view) const { return views.isEmpty() || views.contains(view); }
};

} // namespace orvala

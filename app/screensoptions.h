#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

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
    bool help = false;
    QString helpText;
    QString error;

    // Reads `arguments` (the program name first). `knownThemes` and
    // `knownViews` ("module/item") are the names --theme and --view accept.
    static ScreensOptions parse(const QStringList &arguments, const QStringList &knownThemes,
                                const QStringList &knownViews);

    // Whether the screen `view` ("module/item") is to be rendered.
    bool wants(const QString &view) const { return views.isEmpty() || views.contains(view); }
};

} // namespace orvala

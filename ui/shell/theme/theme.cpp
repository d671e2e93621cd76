/*
 * Turns the theme tables in a bundled JSON resource into colours, a Qt palette and a filled-in
 * style sheet, and adds two colour helpers. The JSON and the base stylesheet are each read once
 * into function-local statics that every Theme shares. named() copies one theme's token colours
 * into the Theme, and color(), palette() and styleSheet() read them back by token name. shade()
 * and base() look up a separate shades table.
 */
#include "ui/shell/theme/theme.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace orvala::theme {

namespace {

// A missing or unreadable resource leaves an empty object, so every lookup below gives empty
// values and invalid colours.
const QJsonObject &tables()
{
    static const QJsonObject root = [] {
        QFile file(QStringLiteral(":/themes/themes.json"));
        file.open(QIODevice::ReadOnly);
        return QJsonDocument::fromJson(file.readAll()).object();
    }();
    return root;
}

const QString &styleTemplate()
{
    static const QString text = [] {
        QFile file(QStringLiteral(":/themes/base.qss"));
        file.open(QIODevice::ReadOnly);
        return QString::fromUtf8(file.readAll());
    }();
    return text;
}

// Reads shades[colourName][which] as a colour; any missing level yields an invalid QColor, which
// the callers test with isValid().
QColor shadeOf(const QString &colourName, const char *which)
{
    const QJsonObject shade = tables().value(QStringLiteral("shades")).toObject().value(colourName).toObject();
    return QColor(shade.value(QLatin1StringView(which)).toString());
}

} // namespace

QString Theme::tokenName(Token token)
{
    static const char *const names[] = {"bg-base",       "bg-surface",    "bg-elevated",    "bg-overlay", "border",
                                        "border-subtle", "text-primary",  "text-secondary", "text-muted", "accent",
                                        "accent-hover",  "accent-subtle", "accent-fg",      "success",    "warning",
                                        "danger",        "info"};
    // Indexes by the enumerator's integer value, so each name's position in the array is what ties
    // a Token to its JSON key.
    return QString::fromLatin1(names[static_cast<int>(token)]);
}

Theme Theme::named(const QString &name)
{
    const QJsonObject all = tables().value(QStringLiteral("tokens")).toObject();
    // An unknown name falls back to kDefaultName, and m_name records the theme actually used
    // rather than the one asked for.
    const QString chosen = all.contains(name) ? name : QString::fromLatin1(kDefaultName);
    Theme theme;
    theme.m_name = chosen;
    const QJsonObject tokens = all.value(chosen).toObject();
    for (auto it = tokens.begin(); it != tokens.end(); ++it)
        theme.m_tokens.insert(it.key(), QColor(it.value().toString()));
    return theme;
}

QList<ThemePreset> Theme::presets()
{
    QList<ThemePreset> out;
    for (const QJsonValue &v : tables().value(QStringLiteral("presets")).toArray()) {
        const QJsonObject o = v.toObject();
        out.append({o.value(QStringLiteral("value")).toString(), o.value(QStringLiteral("label")).toString(),
                    o.value(QStringLiteral("description")).toString(),
                    QColor(o.value(QStringLiteral("background")).toString()),
                    QColor(o.value(QStringLiteral("surface")).toString()),
                    QColor(o.value(QStringLiteral("accent")).toString()),
                    QColor(o.value(QStringLiteral("text")).toString())});
    }
    return out;
}

QColor Theme::color(Token token) const
{
    return m_tokens.value(tokenName(token));
}

QColor Theme::shade(const QString &colourName) const
{
    // Light themes take the colour's dark shade and dark themes its light one; a colour absent
    // from the table falls back to the primary text colour.
    const QColor c = shadeOf(colourName, isLight() ? "dark" : "light");
    return c.isValid() ? c : color(Token::TextPrimary);
}

QColor Theme::base(const QString &colourName) const
{
    const QColor c = shadeOf(colourName, "base");
    return c.isValid() ? c : color(Token::Accent);
}

QString Theme::styleSheet() const
{
    // Matches @{token-name} made of lower-case letters and dashes only, and the captured name is
    // looked up in m_tokens.
    static const QRegularExpression placeholder(QStringLiteral("@\\{([a-z-]+)\\}"));
    const QString &source = styleTemplate();
    QString out;
    out.reserve(source.size() + 1024);
    qsizetype last = 0;
    for (auto it = placeholder.globalMatch(source); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(source).mid(last, m.capturedStart() - last);
        const QColor c = m_tokens.value(m.captured(1));
        // Opaque colours are written as #rrggbb and others as rgba with the alpha to two decimals,
        // so alpha 128 becomes "rgba(r, g, b, 0.50)".
        out += c.alpha() == 255 ? c.name(QColor::HexRgb)
                                : QStringLiteral("rgba(%1, %2, %3, %4)")
                                      .arg(c.red())
                                      .arg(c.green())
                                      .arg(c.blue())
                                      .arg(QString::number(c.alphaF(), 'f', 2));
        last = m.capturedEnd();
    }
    // Copies the text after the last placeholder, or the whole template when there is none.
    out += QStringView(source).mid(last);
    return out;
}

QPalette Theme::palette() const
{
    QPalette p;
    p.setColor(QPalette::Window, color(Token::BgBase));
    p.setColor(QPalette::WindowText, color(Token::TextPrimary));
    p.setColor(QPalette::Base, color(Token::BgSurface));
    p.setColor(QPalette::AlternateBase, color(Token::BgElevated));
    p.setColor(QPalette::Text, color(Token::TextPrimary));
    p.setColor(QPalette::PlaceholderText, color(Token::TextMuted));
    p.setColor(QPalette::Button, color(Token::BgElevated));
    p.setColor(QPalette::ButtonText, color(Token::TextPrimary));
    p.setColor(QPalette::Highlight, color(Token::Accent));
    p.setColor(QPalette::HighlightedText, color(Token::AccentFg));
    p.setColor(QPalette::ToolTipBase, color(Token::BgOverlay));
    p.setColor(QPalette::ToolTipText, color(Token::TextPrimary));
    p.setColor(QPalette::Link, color(Token::Accent));
    p.setColor(QPalette::Mid, color(Token::Border));
    p.setColor(QPalette::Dark, color(Token::Border));
    p.setColor(QPalette::Light, color(Token::BgOverlay));
    p.setColor(QPalette::Disabled, QPalette::Text, color(Token::TextMuted));
    p.setColor(QPalette::Disabled, QPalette::WindowText, color(Token::TextMuted));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, color(Token::TextMuted));
    return p;
}

// Blends top over bottom by top's alpha and returns an opaque colour, ignoring bottom's alpha. Red
// at alpha 0.5 over white gives (255, 128, 128), because qRound(127.5) is 128.
QColor over(const QColor &top, const QColor &bottom)
{
    const double a = top.alphaF();
    const auto mix = [a](double t, double b) { return qRound(t * a + b * (1 - a)); };
    return QColor(mix(top.red(), bottom.red()), mix(top.green(), bottom.green()), mix(top.blue(), bottom.blue()));
}

double contrastRatio(const QColor &a, const QColor &b)
{
    const auto luminance = [](const QColor &c) {
        // Linearises each sRGB channel before weighting, so luminance runs from 0 for black to 1
        // for white.
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    // Lighter luminance over darker, with 0.05 added to each. The result does not depend on
    // argument order and runs from 1 for equal colours to 21 for black on white.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace orvala::theme

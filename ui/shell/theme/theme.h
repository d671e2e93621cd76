#pragma once

// The colour themes: named tokens (backgrounds, borders, texts, accent and
// state colours) and the named colour shades that views use for highlighted
// text and badges. Every widget draws from these, so switching the theme
// recolours the whole interface at once.

#include <QColor>
#include <QHash>
#include <QList>
#include <QPalette>
#include <QString>

namespace orvala::theme {

enum class Token {
    BgBase,
    BgSurface,
    BgElevated,
    BgOverlay,
    Border,
    BorderSubtle,
    TextPrimary,
    TextSecondary,
    TextMuted,
    Accent,
    AccentHover,
    AccentSubtle,
    AccentFg,
    Success,
    Warning,
    Danger,
    Info,
};

// One choice of "Aparência": its value, label, description and preview colours.
struct ThemePreset
{
    QString value;
    QString label;
    QString description;
    QColor background;
    QColor surface;
    QColor accent;
    QColor text;
};

class Theme
{
public:
    static constexpr auto kDefaultName = "dark";

    // The theme of that name; `dark` for an empty or unknown name.
    static Theme named(const QString &name);
    static QList<ThemePreset> presets();

    QString name() const { return m_name; }
    bool isLight() const { return m_name == u"light"; }
    QColor color(Token token) const;
    // A named colour (indigo, emerald, green, red, rose, amber, orange, blue,
    // sky, cyan, teal, violet, purple, pink, gray, zinc) as highlighted text
    // and badges use it: its light shade on the dark themes, its dark shade
    // on the light theme. Unknown names give the primary text colour.
    QColor shade(const QString &colourName) const;
    // The colour's middle shade, the same on every theme (accents, charts).
    QColor base(const QString &colourName) const;

    QString styleSheet() const;
    QPalette palette() const;

    static QString tokenName(Token token);

private:
    QString m_name;
    QHash<QString, QColor> m_tokens;
};

// `top` (with its opacity) laid over the opaque `bottom`.
QColor over(const QColor &top, const QColor &bottom);
// The contrast ratio of two opaque colours, from 1 to 21 (WCAG): 4.5 and
// above reads well as text.
double contrastRatio(const QColor &a, const QColor &b);

} // namespace orvala::theme

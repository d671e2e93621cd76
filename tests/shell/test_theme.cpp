/*
 * Tests Theme lookup by name with its fallback to dark, each preset's colour tokens, named shades,
 * and style sheets built from a template. It also tests ThemeManager, which applies a theme's
 * palette and style sheet to the whole application and emits `themeChanged` on every apply, and
 * `setStyleProperty`, which must restyle a widget whether or not it has been polished yet.
 * ThemeManager changes application-wide state, so tests that apply another theme switch back to
 * dark at the end.
 */
#include "ui/shell/theme/theme.h"
#include "ui/shell/theme/thememanager.h"
#include "ui/shell/widgets/styleproperty.h"

#include <QApplication>
#include <QLabel>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace orvala::theme;
using orvala::setStyleProperty;

TEST(Theme, UnknownOrEmptyNamesFallBackToDark)
{
    // The lookup is exact: a different case such as "DARK" is not a known name and falls back to
    // dark.
    for (const QString &name : {QString(), QStringLiteral("neon"), QStringLiteral("DARK")})
        EXPECT_EQ(Theme::named(name).name(), QStringLiteral("dark"));
    EXPECT_EQ(Theme::named(QStringLiteral("slate")).color(Token::BgBase), QColor(QStringLiteral("#0e1220")));
}

TEST(Theme, TokensMatchTheirTables)
{
    struct Case
    {
        const char *theme;
        Token token;
        const char *hex;
    };
    const Case cases[] = {
        {"dark", Token::BgSurface, "#111118"},   {"dark", Token::TextMuted, "#5a5a7a"},
        {"slate", Token::Border, "#2e3d60"},     {"slate", Token::TextPrimary, "#dde3f8"},
        {"light", Token::Accent, "#4f46e5"},     {"light", Token::Danger, "#b91c1c"},
        {"light", Token::BgElevated, "#f3f4fb"}, {"dark", Token::Info, "#3b82f6"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Theme::named(QString::fromLatin1(c.theme)).color(c.token), QColor(QString::fromLatin1(c.hex)))
            << c.theme << " " << Theme::tokenName(c.token).toStdString();
    // AccentSubtle is the accent colour with about 12% alpha; `rgb()` drops the alpha, so the
    // colour and its opacity are checked apart.
    const QColor subtle = Theme::named(QStringLiteral("dark")).color(Token::AccentSubtle);
    EXPECT_EQ(subtle.rgb(), QColor(QStringLiteral("#6366f1")).rgb());
    EXPECT_NEAR(subtle.alphaF(), 0.12, 0.01);
}

TEST(Theme, LightThemeDarkensTheNamedShades)
{
    const Theme dark = Theme::named(QStringLiteral("dark"));
    const Theme light = Theme::named(QStringLiteral("light"));
    // Each named colour has one base shared by all themes and a shade chosen per theme; the light
    // theme's shade must be darker than the dark theme's.
    for (const char *name : {"indigo", "emerald", "green", "red", "rose", "amber", "orange", "blue", "sky", "cyan",
                             "teal", "violet", "purple", "pink", "gray"}) {
        const QColor onDark = dark.shade(QString::fromLatin1(name));
        const QColor onLight = light.shade(QString::fromLatin1(name));
        EXPECT_GT(onDark.lightness(), onLight.lightness()) << name;
        EXPECT_EQ(dark.base(QString::fromLatin1(name)), light.base(QString::fromLatin1(name))) << name;
    }
    EXPECT_EQ(light.shade(QStringLiteral("emerald")), QColor(QStringLiteral("#047857")));
}

TEST(Theme, StyleSheetsHaveEveryTokenFilledIn)
{
    for (const ThemePreset &preset : Theme::presets()) {
        const QString qss = Theme::named(preset.value).styleSheet();
        // No '@' may remain in the finished sheet, which the test takes as every token having been
        // replaced by a colour.
        EXPECT_FALSE(qss.contains(u'@')) << preset.value.toStdString();
        EXPECT_TRUE(qss.contains(Theme::named(preset.value).color(Token::BgBase).name())) << preset.value.toStdString();
    }
    EXPECT_EQ(Theme::presets().size(), 3);
    EXPECT_EQ(Theme::presets().at(1).description, QStringLiteral("Azul-ardósia — escuro médio"));
}

TEST(ThemeManager, TheSameThemeAgainRestylesNothingAndStillSignals)
{
    // Counts StyleChange events on the label and returns false, so the label still receives them.
    struct StyleChanges : QObject
    {
        int count = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            count += event->type() == QEvent::StyleChange ? 1 : 0;
            return false;
        }
    } changes;
    ThemeManager manager;
    manager.apply(QStringLiteral("slate"));
    QLabel label(QStringLiteral("texto"));
    label.show();
    // Polishing before the filter goes in keeps the first polish's events out of the count.
    label.ensurePolished();
    label.installEventFilter(&changes);
    QSignalSpy changed(&manager, &ThemeManager::themeChanged);

    // Applying the active theme again must not restyle widgets, yet `themeChanged` is still
    // emitted.
    manager.apply(QStringLiteral("slate"));
    EXPECT_EQ(changes.count, 0);
    EXPECT_EQ(changed.count(), 1);
    manager.apply(QStringLiteral("light"));
    EXPECT_GT(changes.count, 0);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_TRUE(qApp->styleSheet().contains(QStringLiteral("#eef0f8")));
}

TEST(ThemeManager, AppliesToTheWholeApplicationAtOnce)
{
    ThemeManager manager;
    QSignalSpy changed(&manager, &ThemeManager::themeChanged);
    manager.apply(QStringLiteral("light"));
    EXPECT_EQ(changed.count(), 1);
    // The palette's window colour changes together with the style sheet, in one apply.
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(QStringLiteral("#eef0f8")));
    EXPECT_TRUE(qApp->styleSheet().contains(QStringLiteral("#eef0f8")));
    // An empty name falls back to dark, and the palette follows.
    manager.apply(QString());
    EXPECT_EQ(manager.current().name(), QStringLiteral("dark"));
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(QStringLiteral("#0a0a0f")));
}

TEST(StyleProperty, ATonesColourShowsWhetherSetBeforeOrAfterTheWidgetIsFirstPolished)
{
    ThemeManager manager;
    manager.apply(QStringLiteral("light"));
    const QColor danger = manager.current().color(Token::Danger);
    const QColor success = manager.current().color(Token::Success);
    QWidget window;

    // Set while the label is being built: no polish yet, the first one
    // (when shown) reads the property.
    auto *early = new QLabel(QStringLiteral("antes"), &window);
    setStyleProperty(early, "tone", QStringLiteral("danger"));
    EXPECT_FALSE(early->testAttribute(Qt::WA_WState_Polished));
    auto *late = new QLabel(QStringLiteral("depois"), &window);
    window.show();
    EXPECT_EQ(early->palette().color(QPalette::WindowText), danger);

    // Set on a label already on screen: polished again, at once.
    ASSERT_TRUE(late->testAttribute(Qt::WA_WState_Polished));
    // The label's colour must differ before the call, so that the check after it proves a change.
    EXPECT_NE(late->palette().color(QPalette::WindowText), success);
    setStyleProperty(late, "tone", QStringLiteral("success"));
    EXPECT_EQ(late->palette().color(QPalette::WindowText), success);
    setStyleProperty(early, "tone", QStringLiteral("success"));
    EXPECT_EQ(early->palette().color(QPalette::WindowText), success);
    // Brings the application back to the default dark theme, since ThemeManager changes state
    // shared by all later tests.
    manager.apply(QString());
}

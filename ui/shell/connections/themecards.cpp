/*
 * Builds a row of checkable cards, one per theme preset, in the order Theme::presets() gives them.
 * Each card previews its preset's own colours inside a frame and texts painted with the theme
 * currently in use. ThemeCards keeps the normalised theme name in m_current, and setCurrent checks
 * the card whose value matches it. A click puts the stored mark back before emitting themeChosen,
 * so the checked card changes only when the caller later calls setCurrent.
 */
#include "ui/shell/connections/themecards.h"

#include "ui/shell/theme/thememanager.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace orvala {

namespace {

// One card: paints its preset's preview and texts with the colours of the
// theme in use for the frame and the texts.
class ThemeCard final : public QAbstractButton
{
public:
    ThemeCard(theme::ThemePreset preset, theme::ThemeManager &themes, QWidget *parent)
        : QAbstractButton(parent), m_preset(std::move(preset)), m_themes(themes)
    {
        setObjectName(u"themeCard_" + m_preset.value);
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setToolTip(m_preset.description);
        setAccessibleName(m_preset.label);
        setMinimumSize(170, 150);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The frame, texts and check mark follow the active theme, so every theme change repaints
        // the card; the preview keeps the preset's colours whatever theme is active.
        connect(&m_themes, &theme::ThemeManager::themeChanged, this, qOverload<>(&QWidget::update));
    }

    QString value() const { return m_preset.value; }
    QSize sizeHint() const override { return {190, 150}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const theme::Theme &theme = m_themes.current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The rect is inset by one pixel so the border pen, which is centred on the outline, stays
        // inside the widget.
        const QRectF frame = QRectF(rect()).adjusted(1, 1, -1, -1);
        // The border is the accent when checked, the muted text colour under the mouse, and the
        // plain border colour otherwise. A checked card also gets a 2-pixel pen and the subtle
        // accent fill.
        const QColor border =
            isChecked() ? theme.color(theme::Token::Accent)
                        : (underMouse() ? theme.color(theme::Token::TextMuted) : theme.color(theme::Token::Border));
        p.setPen(QPen(border, isChecked() ? 2 : 1));
        p.setBrush(isChecked() ? theme.color(theme::Token::AccentSubtle) : theme.color(theme::Token::BgSurface));
        p.drawRoundedRect(frame, 10, 10);

        // Preview.
        const QRectF preview(frame.left() + 10, frame.top() + 10, frame.width() - 20, 64);
        // The preview is a 64-pixel band inset 10 pixels from the frame and filled with the
        // preset's background.
        p.setPen(QPen(theme.color(theme::Token::BorderSubtle), 1));
        p.setBrush(m_preset.background);
        p.drawRoundedRect(preview, 6, 6);
        // Inside it, a 22-pixel surface strip inset 8 pixels holds a text bar 45% of the strip's
        // width and a 12-pixel accent square at its right. An accent dot of radius 5 sits 14
        // pixels in from the preview's lower-left corner.
        const QRectF strip(preview.left() + 8, preview.top() + 8, preview.width() - 16, 22);
        p.setPen(Qt::NoPen);
        p.setBrush(m_preset.surface);
        p.drawRoundedRect(strip, 4, 4);
        p.setBrush(m_preset.text);
        p.drawRoundedRect(QRectF(strip.left() + 6, strip.center().y() - 3, strip.width() * 0.45, 6), 3, 3);
        p.setBrush(m_preset.accent);
        p.drawRoundedRect(QRectF(strip.right() - 18, strip.top() + 5, 12, 12), 2, 2);
        p.drawEllipse(QPointF(preview.left() + 14, preview.bottom() - 14), 5, 5);

        // Texts.
        QFont font = this->font();
        font.setBold(true);
        p.setFont(font);
        p.setPen(theme.color(theme::Token::TextPrimary));
        // The label stops 32 pixels short of the frame's right edge, leaving room for the check
        // mark centred 20 pixels in from that edge with radius 9.
        const QRectF labelRect(frame.left() + 12, preview.bottom() + 8, frame.width() - 44, 20);
        p.drawText(labelRect, Qt::AlignLeft | Qt::AlignVCenter, m_preset.label);
        font.setBold(false);
        font.setPixelSize(11);
        p.setFont(font);
        p.setPen(theme.color(theme::Token::TextSecondary));
        // The description takes what remains below the label, down to 8 pixels above the frame's
        // bottom, and wraps at word boundaries.
        const QRectF descriptionRect(frame.left() + 12, labelRect.bottom() + 2, frame.width() - 24,
                                     frame.bottom() - labelRect.bottom() - 8);
        p.drawText(descriptionRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, m_preset.description);

        if (isChecked()) {
            // The check mark sits on the label's centre line. The tick runs from (-4,0) to (-1,3)
            // to (4,-3) around the circle's centre.
            const QPointF c(frame.right() - 20, labelRect.center().y());
            p.setPen(Qt::NoPen);
            p.setBrush(theme.color(theme::Token::Accent));
            p.drawEllipse(c, 9, 9);
            QPainterPath tick;
            tick.moveTo(c + QPointF(-4, 0));
            tick.lineTo(c + QPointF(-1, 3));
            tick.lineTo(c + QPointF(4, -3));
            p.setPen(QPen(theme.color(theme::Token::AccentFg), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.setBrush(Qt::NoBrush);
            p.drawPath(tick);
        }
    }

    // The hover state changes the border colour, so entering and leaving the card must both
    // repaint it.
    void enterEvent(QEnterEvent *) override { update(); }
    void leaveEvent(QEvent *) override { update(); }

private:
    theme::ThemePreset m_preset;
    theme::ThemeManager &m_themes;
};

} // namespace

ThemeCards::ThemeCards(theme::ThemeManager &themes, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("themeCards"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    for (const theme::ThemePreset &preset : theme::Theme::presets()) {
        auto *card = new ThemeCard(preset, themes, this);
        m_cards.append(card);
        layout->addWidget(card);
        const QString value = preset.value;
        // The preset value is captured by copy, so the lambda does not depend on the loop variable
        // after the loop ends.
        connect(card, &QAbstractButton::clicked, this, [this, value] {
            // The mark follows the store, not the click.
            setCurrent(m_current);
            Q_EMIT themeChosen(value);
        });
    }
    // An empty value marks whichever theme Theme::named resolves an empty name to.
    setCurrent(QString());
}

void ThemeCards::setCurrent(const QString &value)
{
    // The value passes through Theme::named, so an unknown name is stored as the resolved theme's
    // name. A card is checked only when its preset value equals that stored name.
    m_current = theme::Theme::named(value).name();
    for (QAbstractButton *card : m_cards)
        card->setChecked(static_cast<ThemeCard *>(card)->value() == m_current);
}

} // namespace orvala

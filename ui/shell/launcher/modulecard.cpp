/*
 * Draws one module's card on the launcher: icon, name, description, two figures, a sparkline and
 * an open button. setData stores the card data and hands the chart its series, then applyColours
 * writes the figure texts and theme colours, so the texts are refreshed on every theme change too.
 * setLoading only toggles a flag and repaints; the event filter then paints grey blocks over the
 * figure values and the chart instead of their content. A left click released inside the card, or
 * the button, emits activated with the card id.
 */
#include "ui/shell/launcher/modulecard.h"

#include "ui/shell/launcher/sparkline.h"
#include "ui/shell/theme/icons.h"
#include "ui/shell/theme/thememanager.h"
#include "ui/shell/widgets/elidedlabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace orvala::launcher {

namespace {

// A style sheet is set only when it changes: setting one, even the same,
// polishes the widget and its children again.
void restyle(QWidget *widget, const QString &sheet)
{
    if (widget->styleSheet() != sheet)
        widget->setStyleSheet(sheet);
}

QLabel *plainLabel(const QString &objectName, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(objectName);
    // Plain text so module names and figures are never read as markup.
    label->setTextFormat(Qt::PlainText);
    return label;
}

// The grey blocks drawn in place of a figure and of the chart while the
// launcher loads.
constexpr int kFigurePlaceholderHeight = 20;
constexpr int kChartPlaceholderHeight = 40;

} // namespace

ModuleCard::ModuleCard(const ModuleCardData &data, theme::ThemeManager &themes, QWidget *parent)
    : QFrame(parent), m_data(data), m_themes(themes)
{
    setObjectName(u"moduleCard_" + data.id);
    setProperty("role", QStringLiteral("card"));
    setCursor(Qt::PointingHandCursor);
    setMinimumWidth(190);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 14);
    layout->setSpacing(8);

    auto *top = new QHBoxLayout;
    m_icon = plainLabel(QStringLiteral("cardIcon"), this);
    m_icon->setFixedSize(36, 36);
    m_icon->setAlignment(Qt::AlignCenter);
    top->addWidget(m_icon);
    auto *names = new QVBoxLayout;
    names->setSpacing(0);
    m_name = plainLabel(QStringLiteral("cardName"), this);
    m_name->setProperty("textSize", QStringLiteral("subtitle"));
    names->addWidget(m_name);
    m_description = plainLabel(QStringLiteral("cardDescription"), this);
    m_description->setProperty("tone", QStringLiteral("muted"));
    m_description->setProperty("textSize", QStringLiteral("small"));
    m_description->setWordWrap(true);
    names->addWidget(m_description);
    top->addLayout(names, 1);
    layout->addLayout(top);

    auto *figures = new QHBoxLayout;
    figures->setSpacing(12);
    m_first = buildFigure("first");
    m_second = buildFigure("second");
    for (const FigureLabels *f : {&m_first, &m_second}) {
        auto *column = new QVBoxLayout;
        column->setSpacing(2);
        column->addWidget(f->label);
        column->addWidget(f->value);
        column->addWidget(f->delta);
        column->addStretch(1); // a delta on two lines leaves the other figure at the top
        figures->addLayout(column, 1);
    }
    layout->addLayout(figures);

    m_chart = new Sparkline(m_themes, this);
    m_chart->setObjectName(u"sparkline_" + data.id);
    // The chart is filtered like the figure values, so the loading block can replace its painting.
    m_chart->installEventFilter(this);
    layout->addWidget(m_chart);
    auto *caption = plainLabel(QStringLiteral("chartCaption"), this);
    caption->setText(QStringLiteral("últimos 12 períodos"));
    caption->setProperty("tone", QStringLiteral("muted"));
    caption->setProperty("textSize", QStringLiteral("small"));
    layout->addWidget(caption);

    m_open = new QPushButton(this);
    m_open->setObjectName(u"openButton_" + data.id);
    connect(m_open, &QPushButton::clicked, this, [this] { Q_EMIT activated(m_data.id); });
    layout->addWidget(m_open);

    connect(&m_themes, &theme::ThemeManager::themeChanged, this, &ModuleCard::applyColours);
    // setData comes last since it touches every widget built above and calls applyColours itself;
    // the theme connection re-runs applyColours on each change.
    setData(data);
}

ModuleCard::FigureLabels ModuleCard::buildFigure(const char *prefix)
{
    const QString p = QString::fromLatin1(prefix);
    FigureLabels f;
    // A narrow card ends a long figure in "…" (whole in the tool tip) rather
    // than cutting it at its edge.
    f.label = new ElidedLabel(QString(), this);
    f.label->setObjectName(p + u"FigureLabel");
    f.label->setProperty("tone", QStringLiteral("muted"));
    f.label->setProperty("textSize", QStringLiteral("small"));
    f.value = new ElidedLabel(QString(), this);
    f.value->setObjectName(p + u"FigureValue");
    f.value->setProperty("textSize", QStringLiteral("subtitle"));
    f.delta = plainLabel(p + u"FigureDelta", this);
    f.delta->setProperty("textSize", QStringLiteral("small"));
    f.delta->setWordWrap(true);
    // While loading the value is drawn as a placeholder (see eventFilter).
    f.value->installEventFilter(this);
    return f;
}

void ModuleCard::setData(const ModuleCardData &data)
{
    m_data = data;
    m_name->setText(data.name);
    m_description->setText(data.description);
    m_open->setText(QStringLiteral("Abrir ") + data.name);
    // The sparkline gets the raw series and colours; the figure texts wait for applyColours.
    m_chart->setData(data.chartKind, data.chartColour, data.chart, data.colour);
    applyColours(m_themes.current());
}

void ModuleCard::setLoading(bool loading)
{
    // A call with the state already in place does nothing, so no repaint is scheduled.
    if (loading == m_loading)
        return;
    m_loading = loading;
    // Only drawn differently: showing and hiding widgets would lay the
    // whole launcher out again on every load.
    m_first.value->update();
    m_second.value->update();
    m_chart->update();
}

bool ModuleCard::eventFilter(QObject *watched, QEvent *event)
{
    if (m_loading && event->type() == QEvent::Paint
        && (watched == m_first.value || watched == m_second.value || watched == m_chart)) {
        auto *widget = static_cast<QWidget *>(watched);
        // The chart's block is 40 pixels tall and a figure's 20, clipped to the widget's own
        // height and drawn with 6-pixel corners in the theme's elevated background.
        const int height = watched == m_chart ? kChartPlaceholderHeight : kFigurePlaceholderHeight;
        QPainter painter(widget);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_themes.current().color(theme::Token::BgElevated));
        painter.drawRoundedRect(QRectF(0, 0, widget->width(), std::min(height, widget->height())), 6, 6);
        // Returning true swallows the paint event, so the label or chart never draws its real
        // content under the block.
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

void ModuleCard::showFigure(const FigureLabels &labels, const Figure &figure)
{
    labels.label->setFullText(figure.label);
    labels.value->setFullText(figure.value);
    // The arrow follows `up`, and the same flag is stored as a property that applyColours reads
    // back to pick the delta colour.
    labels.delta->setText((figure.up ? QStringLiteral("↑ ") : QStringLiteral("↓ ")) + figure.delta);
    labels.delta->setProperty("up", figure.up);
}

void ModuleCard::applyColours(const theme::Theme &theme)
{
    // Figure texts are written here rather than in setData directly, so a theme change rewrites
    // them as well.
    showFigure(m_first, m_data.first);
    showFigure(m_second, m_data.second);
    const QColor accent = theme.base(m_data.colour);
    const QColor accentText = theme.shade(m_data.colour);
    m_icon->setPixmap(icons::pixmap(m_data.icon, accentText, 20));
    QColor tint = accent;
    // The icon box is the accent at 15% opacity; alpha is written with two decimals, as 0.15, into
    // the rgba() style.
    tint.setAlphaF(0.15);
    restyle(m_icon, QStringLiteral("background: rgba(%1,%2,%3,%4); border-radius: 10px;")
                        .arg(tint.red())
                        .arg(tint.green())
                        .arg(tint.blue())
                        .arg(tint.alphaF(), 0, 'f', 2));
    const QColor up = theme.shade(QStringLiteral("green"));
    const QColor down = theme.shade(QStringLiteral("amber"));
    for (const FigureLabels *f : {&m_first, &m_second})
        restyle(f->delta, u"color: " + (f->delta->property("up").toBool() ? up : down).name() + u';');
    // The placeholder blocks take the theme's colour, so they are repainted when the theme changes
    // mid-load.
    if (m_loading) {
        m_first.value->update();
        m_second.value->update();
        m_chart->update();
    }
}

void ModuleCard::mousePressEvent(QMouseEvent *event)
{
    // Taken here, so that the release comes back to the card.
    if (event->button() == Qt::LeftButton)
        event->accept();
    else
        QFrame::mousePressEvent(event);
}

void ModuleCard::mouseReleaseEvent(QMouseEvent *event)
{
    // A release outside the card's rectangle, after dragging away, emits nothing; the base handler
    // runs either way.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT activated(m_data.id);
    QFrame::mouseReleaseEvent(event);
}

} // namespace orvala::launcher

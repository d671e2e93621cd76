/*
 * Builds framed cards of word-wrapped label lines, and grids of caption-over-value tiles made from
 * those cards. Styling is set through the dynamic properties role, tone and textSize on the card
 * and its labels.
 */
#include "ui/shell/widgets/infocard.h"

#include "ui/shell/widgets/jsontext.h"
#include "ui/shell/widgets/labels.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace orvala {

InfoCard::InfoCard(QWidget *parent, const QString &objectName) : QFrame(parent)
{
    if (!objectName.isEmpty())
        setObjectName(objectName);
    setProperty("role", QStringLiteral("card"));
    m_lines = new QVBoxLayout(this);
    m_lines->setContentsMargins(10, 8, 10, 8);
    m_lines->setSpacing(3);
}

// A null tone leaves the property unset, so the label shows as normal text.
QLabel *InfoCard::addLine(const QString &text, const char *tone)
{
    QLabel *label = plainLabel(text, this);
    if (tone)
        label->setProperty("tone", QLatin1StringView(tone));
    label->setWordWrap(true);
    m_lines->addWidget(label);
    return label;
}

QLabel *InfoCard::addTitle(const QString &text)
{
    QLabel *label = addLine(text);
    label->setStyleSheet(QStringLiteral("font-weight: 600;"));
    return label;
}

// Tile i goes to row i / 4 and column i % 4; for example, the sixth tile (i = 5) lands at row 1,
// column 1. Blank values go through json::orDash. The grid is returned without a parent for the
// caller to install.
QGridLayout *infoTiles(const QList<std::pair<QString, QString>> &tiles, QWidget *parent, const QString &tileName)
{
    auto *grid = new QGridLayout;
    for (int i = 0; i < tiles.size(); ++i) {
        auto *tile = new InfoCard(parent, tileName);
        tile->addLine(tiles.at(i).first, "muted")->setProperty("textSize", QStringLiteral("small"));
        tile->addLine(json::orDash(tiles.at(i).second));
        grid->addWidget(tile, i / 4, i % 4);
    }
    return grid;
}

} // namespace orvala

/*
 * Lays out one section's label/value pairs in a grid, filled left to right and then down. Each
 * pair takes two grid rows in one column, with the caption above the value. Both labels are kept
 * in m_values in insertion order; value() and setValueTone() search that list by caption text, and
 * clear() deletes from it.
 */
#include "ui/shell/widgets/detailsection.h"

#include "ui/shell/widgets/labels.h"
#include "ui/shell/widgets/styleproperty.h"

#include <QGridLayout>
#include <QStyle>
#include <QVBoxLayout>

namespace orvala {

DetailSection::DetailSection(const QString &title, int columns, QWidget *parent)
    : QFrame(parent), m_columns(std::max(columns, 1))
{
    setObjectName(QStringLiteral("detailSection"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(6);
    m_title = plainLabel(title, this, QStringLiteral("detailSectionTitle"));
    m_title->setProperty("textSize", QStringLiteral("small"));
    m_title->setProperty("tone", QStringLiteral("muted"));
    m_title->setVisible(!title.isEmpty());
    layout->addWidget(m_title);
    m_grid = new QGridLayout;
    m_grid->setHorizontalSpacing(18);
    m_grid->setVerticalSpacing(8);
    layout->addLayout(m_grid);
}

void DetailSection::setPairs(const QList<std::pair<QString, QString>> &pairs)
{
    clear();
    for (const auto &[label, value] : pairs)
        addPair(label, value);
}

void DetailSection::addPair(const QString &label, const QString &value)
{
    const int index = static_cast<int>(m_values.size());
    // With 2 columns, pair index 3 gives row 3 / 2 * 2 = 2 and column 1, so its caption sits in
    // grid row 2 and its value in row 3 of the right column.
    const int row = index / m_columns * 2;
    const int column = index % m_columns;
    auto *caption = plainLabel(label, this);
    caption->setProperty("tone", QStringLiteral("secondary"));
    caption->setProperty("textSize", QStringLiteral("small"));
    // A value made only of whitespace also shows the dash.
    auto *text = plainLabel(value.trimmed().isEmpty() ? QStringLiteral("—") : value, this);
    text->setObjectName(QStringLiteral("detailValue"));
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_grid->addWidget(caption, row, column);
    m_grid->addWidget(text, row + 1, column);
    m_values.append(std::make_pair(caption, text));
}

void DetailSection::clear()
{
    // Only the pair labels are deleted; the title label and the grid stay, so pairs can be added
    // again afterwards.
    for (const auto &[caption, text] : m_values) {
        delete caption;
        delete text;
    }
    m_values.clear();
}

void DetailSection::setValueTone(const QString &label, Tone tone)
{
    // Every pair whose caption matches is changed, not only the first one.
    for (const auto &[caption, text] : m_values) {
        if (caption->text() != label)
            continue;
        QFont font = text->font();
        font.setBold(true);
        text->setFont(font);
        setStyleProperty(text, "tone", toneStyleName(tone));
    }
}

QString DetailSection::value(const QString &label) const
{
    for (const auto &[caption, text] : m_values) {
        if (caption->text() == label)
            return text->text();
    }
    return {};
}

} // namespace orvala

/*
 * Builds a report card: a checkable, tone-styled button whose own layout holds the title and a
 * wrapping description, so a reports screen can show which report is chosen.
 */
#include "ui/shell/widgets/reportcard.h"

#include "ui/shell/widgets/labels.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvala {

QPushButton *reportCard(const QString &objectName, const QString &title, const QString &description, Tone tone,
                        QWidget *parent)
{
    auto *card = new QPushButton(parent);
    card->setObjectName(objectName);
    card->setCheckable(true);
    card->setMinimumHeight(64);
    // An ignored width lets the surrounding layout size the card instead of the labels' text, so
    // the description wraps.
    card->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    card->setProperty("tone", toneStyleName(tone));
    card->setAccessibleName(title);
    auto *inside = new QVBoxLayout(card);
    inside->setContentsMargins(12, 8, 12, 8);
    QLabel *heading = plainLabel(title, card, QStringLiteral("reportCardTitle"));
    heading->setProperty("textSize", QStringLiteral("subtitle"));
    QLabel *text = plainLabel(description, card, QStringLiteral("reportCardText"));
    text->setProperty("tone", QStringLiteral("muted"));
    text->setWordWrap(true);
    for (QLabel *l : {heading, text}) {
        // Clicks on the labels pass through to the button, so the whole card toggles.
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
        inside->addWidget(l);
    }
    return card;
}

} // namespace orvala

#pragma once

#include "ui/shell/widgets/labels.h"
#include "ui/shell/widgets/tone.h"

#include <QColor>
#include <QLabel>

namespace orvala {

// A named colour shade (Theme::shade names) for the theme now applied: the
// light shade on dark themes, the dark shade on the light one.
QColor shadeColour(const QString &colourName);
// The badge colour name of a tone ("green" for Success…, "zinc" for Neutral).
QString badgeColourOf(Tone tone);

// A small rounded label in a named colour: status badges ("Aberto",
// "Ativo", "PJ"). Plain text; recoloured when the theme changes.
class Badge : public QLabel
{
    Q_OBJECT
public:
    Badge(const QString &text, const QString &colourName, QWidget *parent = nullptr);

    void setColourName(const QString &colourName);
    QString colourName() const { return m_colour; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void restyle();
    QString m_colour;
    bool m_restyling = false;
};

} // namespace orvala

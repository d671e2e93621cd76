#pragma once

// A box that says one thing in a tone: a title and a line of text on a tint
// of the tone's colour, with a border of it (a banner that a certificate is
// installed, a warning before a replacement, a result that the service is
// online). Texts are plain text.

#include "ui/shell/widgets/tone.h"

#include <QFrame>

class QLabel;

namespace orvala {

class Callout : public QFrame
{
    Q_OBJECT
public:
    explicit Callout(QWidget *parent = nullptr);

    void setTone(Tone tone);
    Tone tone() const { return m_tone; }
    // An empty text hides its line.
    void setTitle(const QString &title);
    void setText(const QString &text);
    QString title() const;
    QString text() const;
    QLabel *titleLabel() const { return m_title; }
    QLabel *textLabel() const { return m_text; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Tone m_tone = Tone::Info;
    QLabel *m_title = nullptr;
    QLabel *m_text = nullptr;
};

} // namespace orvala

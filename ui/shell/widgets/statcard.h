#pragma once

// A figure card of a dashboard: label, value in its tone, a caption, and an
// optional change against the previous period ("▲ 12,5% vs anterior"). While
// its load runs before any answer, a placeholder bar stands for the value.

#include "ui/shell/widgets/tone.h"

#include <QFrame>
#include <QPointer>

#include <optional>

class QBoxLayout;
class QLabel;
class QVBoxLayout;

namespace orvala {

class LoadSlot;

class StatCard : public QFrame
{
    Q_OBJECT
public:
    StatCard(const QString &label, const QString &caption = {}, Tone tone = Tone::Neutral, QWidget *parent = nullptr);

    void setValue(const QString &value);
    void setCaption(const QString &caption);
    void setTone(Tone tone);
    Tone tone() const { return m_tone; }
    // The change of `current` against `previous`; when lower is better the
    // tones swap. A previous value of 0 shows no change.
    void setDelta(double current, double previous, bool higherIsBetter = true);
    void clearDelta();
    // Shows the placeholder while `slot` runs its first load.
    void follow(LoadSlot *slot);
    void setPlaceholder(bool shown);

    // A card that is a choice (a group to show): a click, Space or Enter
    // emits clicked(); the active card is outlined in its tone.
    void setClickable(bool clickable);
    bool isClickable() const { return m_clickable; }
    void setActive(bool active);
    bool isActive() const { return m_active; }

    QString value() const;
    QString caption() const;
    QString deltaText() const;
    bool placeholderShown() const;

    // "▲ 12,5%", "▼ 3,0%", "= 0,0%"; none when `previous` is 0.
    static std::optional<QString> deltaLabel(double current, double previous);
    // The tone of that change.
    static Tone deltaTone(double current, double previous, bool higherIsBetter);

Q_SIGNALS:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void applyActive();

    bool m_clickable = false;
    bool m_active = false;
    QVBoxLayout *m_layout = nullptr;
    QLabel *m_label = nullptr;
    QLabel *m_value = nullptr;
    QFrame *m_placeholder = nullptr;
    QLabel *m_caption = nullptr;
    QLabel *m_delta = nullptr;
    Tone m_tone = Tone::Neutral;
    QPointer<LoadSlot> m_slot;
};

// A card of a row of figures: its label, objectName, tone and caption.
struct StatCardSpec
{
    QString label;
    QString name;
    Tone tone = Tone::Neutral;
    QString caption = {};
};

// The cards of `specs` side by side in one row added to `into`, in order.
QList<StatCard *> addStatCardRow(QBoxLayout *into, QWidget *parent, const QList<StatCardSpec> &specs);

} // namespace orvala

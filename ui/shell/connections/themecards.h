#pragma once

#include <QList>
#include <QWidget>

class QAbstractButton;

namespace orvala {

namespace theme {
class Theme;
class ThemeManager;
} // namespace theme

// The "Aparência" choice: one card per theme preset with its preview
// (background, a surface strip with a text bar and an accent square, an
// accent dot), label and description; the current theme is marked with a
// check mark. Clicking a card emits `themeChosen`.
class ThemeCards : public QWidget
{
    Q_OBJECT

public:
    explicit ThemeCards(theme::ThemeManager &themes, QWidget *parent = nullptr);

    // Marks the card of that theme (`dark` when empty or unknown).
    void setCurrent(const QString &value);
    QString current() const { return m_current; }

Q_SIGNALS:
    void themeChosen(const QString &value);

private:
    QList<QAbstractButton *> m_cards;
    QString m_current;
};

} // namespace orvala

#pragma once

#include "ui/shell/palette/paletteitem.h"

#include <QPointer>
#include <QWidget>

class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;

namespace orvala {

// The command palette: a search field over a list of entries, laid over the
// window's content. Typing filters and orders the entries; the arrows move
// through them, Enter runs the chosen one, Esc (or a click outside) closes
// it and gives the focus back to where it was.
class CommandPalette : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kMaxShown = 60;

    explicit CommandPalette(QWidget *parent);

    void open(QList<PaletteItem> items);
    void close();
    bool isOpen() const { return isVisible(); }

    QLineEdit *field() const { return m_field; }
    QListWidget *list() const { return m_list; }
    // The entries shown, in order.
    QList<PaletteItem> shown() const;
    // Runs the entry in row `row` of the list (closing first).
    void choose(int row);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void filter();
    void place();

    QFrame *m_card = nullptr;
    QLineEdit *m_field = nullptr;
    QListWidget *m_list = nullptr;
    QLabel *m_empty = nullptr;
    QList<PaletteItem> m_items;
    QList<int> m_order; // positions in m_items of the rows shown
    QPointer<QWidget> m_returnFocus;
};

} // namespace orvala

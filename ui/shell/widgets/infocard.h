#pragma once

// The cards of a record's detail tabs: a framed card of plain-text lines
// (an address, a contact, a credit limit), and the caption-over-value tiles
// of an "Informações" tab, four to a row, "—" for a blank value.

#include <QFrame>
#include <QList>
#include <QString>

#include <utility>

class QGridLayout;
class QLabel;
class QVBoxLayout;

namespace orvala {

class InfoCard : public QFrame
{
    Q_OBJECT
public:
    explicit InfoCard(QWidget *parent, const QString &objectName = {});

    // A wrapped line in a tone ("secondary", "muted"; none: normal text).
    QLabel *addLine(const QString &text, const char *tone = nullptr);
    // A line in the bold of a card's heading.
    QLabel *addTitle(const QString &text);
    QVBoxLayout *lines() const { return m_lines; }

private:
    QVBoxLayout *m_lines = nullptr;
};

// One tile per (caption, value), four to a row, each named `tileName`.
QGridLayout *infoTiles(const QList<std::pair<QString, QString>> &tiles, QWidget *parent, const QString &tileName = {});

} // namespace orvala

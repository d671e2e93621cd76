/*
 * Builds a titled strip of account chips that scrolls sideways, and rebuilds it each time
 * setAccounts is called; chipText and chipNegative read the chips back by index. Each chip is
 * inserted into m_row just before a trailing stretch. m_chips keeps the chips in display order, so
 * an index into it matches a chip's position in the row.
 */
#include "ui/finance/accountchips.h"

#include "ui/shell/widgets/formatters.h"
#include "ui/shell/widgets/jsontext.h"
#include "ui/shell/widgets/labels.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace orvala::finance {

// The widget starts hidden and appears only once setAccounts has added at least one chip; an empty
// title also hides the title label, leaving just the row.
AccountChips::AccountChips(const QString &title, QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("accountChips"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    m_title = plainLabel(title, "accountChipsTitle", this, "secondary");
    m_title->setVisible(!title.isEmpty());
    layout->addWidget(m_title);
    auto *host = new QWidget(this);
    m_row = new QHBoxLayout(host);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(8);
    // The stretch stays last so the chips pack to the left; setAccounts inserts each chip at
    // count() - 1, which is just before it.
    m_row->addStretch();
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("accountChipsScroll"));
    scroll->setWidget(host);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With a fixed height and the vertical bar off, the row can only scroll horizontally.
    scroll->setFixedHeight(64);
    layout->addWidget(scroll);
    hide();
}

void AccountChips::setAccounts(const QJsonArray &accounts)
{
    // Deleting the old chips also takes them out of m_row, so only the stretch is left before the
    // new chips are inserted.
    qDeleteAll(m_chips);
    m_chips.clear();
    for (const QJsonValue &v : accounts) {
        const QJsonObject account = v.toObject();
        const double saldo = fmt::number(account.value(u"saldo"));
        auto *chip = new QFrame(this);
        chip->setObjectName(QStringLiteral("accountChip"));
        chip->setProperty("role", QStringLiteral("card"));
        // chipNegative reads this property back; a balance of exactly zero counts as non-negative
        // and gets the success tone.
        chip->setProperty("negative", saldo < 0);
        auto *inner = new QVBoxLayout(chip);
        inner->setContentsMargins(10, 6, 10, 6);
        inner->setSpacing(2);
        auto *name = plainLabel(json::textOrDash(account, "nome"), "accountChipName", chip, "secondary");
        name->setProperty("textSize", QStringLiteral("small"));
        inner->addWidget(name);
        inner->addWidget(plainLabel(fmt::money(saldo), "accountChipValue", chip, saldo >= 0 ? "success" : "danger"));
        // With two chips already in place the row holds three items, so the new chip goes in at
        // index 2, after them and before the stretch.
        m_row->insertWidget(m_row->count() - 1, chip);
        m_chips.append(chip);
    }
    setVisible(!m_chips.isEmpty());
}

QString AccountChips::chipText(int i) const
{
    // QList::value returns nullptr for an index out of range, so a bad index gives an empty string
    // here and false in chipNegative.
    const QFrame *chip = m_chips.value(i);
    if (!chip)
        return {};
    // Both labels are found by the object names that setAccounts gave them.
    return chip->findChild<QLabel *>(QStringLiteral("accountChipName"))->text() + QStringLiteral(": ")
           + chip->findChild<QLabel *>(QStringLiteral("accountChipValue"))->text();
}

bool AccountChips::chipNegative(int i) const
{
    const QFrame *chip = m_chips.value(i);
    return chip && chip->property("negative").toBool();
}

} // namespace orvala::finance

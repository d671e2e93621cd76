#pragma once

#include "ui/shell/widgets/codetable.h"
#include "ui/shell/widgets/detaildialog.h"

#include <QJsonObject>
#include <QList>

class QFrame;
class QLabel;
class QVBoxLayout;

namespace orvala {
class DetailSection;
}

namespace orvala::purchasing {

class QuotationItemEntry;

// The comparison of one quotation: its data, its observation and one entry
// per requested product with the offers received (one entry open at a
// time). Loaded each time it opens.
class QuotationDialog : public DetailDialog
{
    Q_OBJECT
public:
    QuotationDialog(CommandCatalogue &catalogue, const QJsonValue &id, QWidget *parent = nullptr);

    static const CodeTable &statuses();

    const QList<QuotationItemEntry *> &entries() const { return m_entries; }
    // Opens entry `index`, closing any other; the open one closes.
    void toggleEntry(int index);

private:
    void fill(const QJsonObject &quotation);

    DetailSection *m_tiles = nullptr;
    QFrame *m_note = nullptr;
    QLabel *m_noteText = nullptr;
    QLabel *m_itemsHeading = nullptr;
    QWidget *m_itemsHost = nullptr;
    QVBoxLayout *m_itemsLayout = nullptr;
    QList<QuotationItemEntry *> m_entries;
};

} // namespace orvala::purchasing

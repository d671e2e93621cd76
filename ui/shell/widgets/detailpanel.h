#pragma once

// The panel opened under a row of a list. Its requests go through
// request(): each slot (a tab, the items) applies only the answer to its
// newest request, and nothing at all once the panel was closed, so an answer
// that arrives after the operator closed the row is dropped.

#include "ui/services/commandcatalogue.h"
#include "ui/services/whenready.h"
#include "ui/shell/widgets/loadsequence.h"

#include <QFrame>
#include <QHash>

#include <utility>

namespace orvala {

class DetailPanel : public QFrame
{
    Q_OBJECT
public:
    explicit DetailPanel(QWidget *parent = nullptr);

    bool isOpen() const { return m_open; }
    // Drops every answer still to come; the list calls it when the row closes.
    void closePanel();

    // Delivers `reply` to `callback` unless a newer request of the same slot
    // was made or the panel was closed meanwhile.
    template <typename Callback>
    void request(int slot, CommandCatalogue::Reply reply, Callback &&callback)
    {
        const quint64 ticket = m_slots[slot].next();
        whenReady(
            this, std::move(reply),
            [this, slot, ticket, cb = std::forward<Callback>(callback)](const Result<QJsonValue> &result) mutable {
                if (!m_open || !m_slots[slot].isCurrent(ticket))
                    return;
                cb(result);
                contentChanged();
            });
    }

    // Tells the list that the content changed size.
    void contentChanged() { Q_EMIT resized(); }

Q_SIGNALS:
    void resized();

private:
    bool m_open = true;
    QHash<int, LoadSequence> m_slots;
};

} // namespace orvala

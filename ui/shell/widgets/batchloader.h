#pragma once

// The commands of a dashboard, sent all at once. Each command belongs to a
// LoadSlot (a panel's, or the frame's for the figure cards): its answer is
// applied as soon as it arrives, a refusal stays with its own panel, and a
// failed call (the link, not the server) is gathered into one connection
// message for the whole batch instead of one per panel. run() sends every
// command again; each slot numbers its loads, so answers of the previous run
// that arrive late are dropped.

#include "ui/shell/widgets/loadslot.h"

#include <QObject>
#include <QPointer>

#include <optional>

namespace orvala {

class BatchLoader : public QObject
{
    Q_OBJECT
public:
    explicit BatchLoader(QObject *parent = nullptr);

    // Adds a command: on every run `slot` sends `request()` and applies its
    // answer with `apply`.
    void add(LoadSlot *slot, LoadSlot::Request request, LoadSlot::Apply apply);

    // All or nothing: the answers of a run are held until every command has
    // answered, then applied together; when any call failed (the link, not
    // a refusal) none of them is, so no panel shows figures of a run that
    // did not complete. Off by default: each answer is applied on arrival.
    void setAllOrNothing(bool on) { m_allOrNothing = on; }
    bool allOrNothing() const { return m_allOrNothing; }

    // Sends every command at once.
    void run();
    // Sends again the commands whose call failed in the last run.
    void retryFailed();

    int size() const { return static_cast<int>(m_entries.size()); }
    // Commands sent and not answered yet.
    int inFlight() const;
    bool isLoading() const { return inFlight() > 0; }
    int runs() const { return m_runs; }
    // The one message for the failed calls of the last run (empty: none).
    QString connectionError() const { return m_connectionError; }

Q_SIGNALS:
    void inFlightChanged(int inFlight, int total);
    void connectionErrorChanged(const QString &text);
    // Every command of the run has answered or failed.
    void finished();

private:
    struct Entry
    {
        QPointer<LoadSlot> slot;
        LoadSlot::Request request;
        LoadSlot::Apply apply;  // what the slot calls
        LoadSlot::Apply target; // what the dashboard declared
        bool failedCall = false;
        std::optional<ServerAnswer> held; // all or nothing: the answer kept until the run ends
    };

    void send(Entry &entry);
    void slotFailed(LoadSlot *slot, const QString &error, ServerAnswer::Kind kind);
    void markFailedCall(LoadSlot *slot, bool failed);
    void setConnectionError(const QString &text);
    void recount();
    void applyHeld();

    QList<Entry> m_entries;
    QString m_connectionError;
    int m_runs = 0;
    int m_lastInFlight = 0;
    bool m_allOrNothing = false;
};

} // namespace orvala

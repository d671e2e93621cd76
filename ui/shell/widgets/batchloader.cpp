#include "ui/shell/widgets/batchloader.h"

#include <algorithm>

namespace orvala {

BatchLoader::BatchLoader(QObject *parent) : QObject(parent) {}

void BatchLoader::add(LoadSlot *slot, LoadSlot::Request request, LoadSlot::Apply apply)
{
    const qsizetype index = m_entries.size();
    // The slot hands its answer here; all or nothing keeps it for the end.
    LoadSlot::Apply deliver = [this, index](const ServerAnswer &answer) {
        Entry &entry = m_entries[index];
        if (m_allOrNothing)
            entry.held = answer;
        else if (entry.target)
            entry.target(answer);
    };
    m_entries.append({slot, std::move(request), std::move(deliver), std::move(apply), false, std::nullopt});
    // One handler for every change, so that a run's last failure is known
    // before finished() reports the run over.
    connect(slot, &LoadSlot::stateChanged, this, [this, slot](LoadSlot::State state) {
        if (state == LoadSlot::State::Failed)
            slotFailed(slot, slot->errorText(), slot->errorKind());
        else if (state == LoadSlot::State::Loaded)
            markFailedCall(slot, false);
        recount();
    });
}

void BatchLoader::run()
{
    ++m_runs;
    setConnectionError({});
    for (Entry &entry : m_entries)
        send(entry);
    recount();
}

void BatchLoader::retryFailed()
{
    setConnectionError({});
    for (Entry &entry : m_entries) {
        if (entry.failedCall)
            send(entry);
    }
    recount();
}

void BatchLoader::send(Entry &entry)
{
    entry.failedCall = false;
    entry.held.reset();
    if (entry.slot)
        entry.slot->load(entry.request, entry.apply);
}

int BatchLoader::inFlight() const
{
    int n = 0;
    for (const Entry &entry : m_entries)
        n += entry.slot && entry.slot->isLoading() ? 1 : 0;
    return n;
}

void BatchLoader::slotFailed(LoadSlot *slot, const QString &error, ServerAnswer::Kind kind)
{
    markFailedCall(slot, kind == ServerAnswer::Kind::Failed);
    // Every command of a run fails alike when the link is down: the first
    // text stands for all of them.
    if (kind == ServerAnswer::Kind::Failed && m_connectionError.isEmpty())
        setConnectionError(error);
}

void BatchLoader::markFailedCall(LoadSlot *slot, bool failed)
{
    for (Entry &entry : m_entries) {
        if (entry.slot == slot)
            entry.failedCall = failed;
    }
}

void BatchLoader::setConnectionError(const QString &text)
{
    if (text == m_connectionError)
        return;
    m_connectionError = text;
    Q_EMIT connectionErrorChanged(text);
}

void BatchLoader::recount()
{
    const int now = inFlight();
    if (now == m_lastInFlight)
        return;
    const bool ended = now == 0;
    m_lastInFlight = now;
    if (ended)
        applyHeld();
    Q_EMIT inFlightChanged(now, size());
    if (ended)
        Q_EMIT finished();
}

void BatchLoader::applyHeld()
{
    if (!m_allOrNothing)
        return;
    const bool complete =
        std::none_of(m_entries.cbegin(), m_entries.cend(), [](const Entry &e) { return e.failedCall; });
    // Taken out first: an apply may start the next run.
    QList<std::pair<LoadSlot::Apply, ServerAnswer>> ready;
    for (Entry &entry : m_entries) {
        if (complete && entry.held && entry.target)
            ready.append({entry.target, *entry.held});
        entry.held.reset();
    }
    for (const auto &[apply, answer] : ready)
        apply(answer);
}

} // namespace orvala

#include "ui/shell/widgets/batchloader.h"

namespace orvala {

BatchLoader::BatchLoader(QObject *parent) : QObject(parent) {}

void BatchLoader::add(LoadSlot *slot, LoadSlot::Request request, LoadSlot::Apply apply)
{
    m_entries.append({slot, std::move(request), std::move(apply), false});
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
    Q_EMIT inFlightChanged(now, size());
    if (ended)
        Q_EMIT finished();
}

} // namespace orvala

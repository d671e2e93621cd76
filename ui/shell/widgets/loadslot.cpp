/*
 * Runs one request at a time for a single view. load() stores the request and the apply callback.
 * send() takes a LoadSequence ticket and enters Loading. finish() drops any answer whose ticket is
 * stale, records a failure, or calls apply and then enters Loaded. cancel() and reject()
 * invalidate the ticket, so an answer already on its way is ignored.
 */
#include "ui/shell/widgets/loadslot.h"

#include "ui/services/whenready.h"

#include <utility>

namespace orvala {

LoadSlot::LoadSlot(QObject *parent, const QString &fallback) : QObject(parent), m_fallback(fallback) {}

void LoadSlot::load(Request request, Apply apply)
{
    m_request = std::move(request);
    m_apply = std::move(apply);
    send();
}

void LoadSlot::retry()
{
    // Before the first load() there is no request, so retry does nothing.
    if (m_request)
        send();
}

void LoadSlot::cancel()
{
    m_sequence.invalidate();
    // A cancel returns to Loaded if an earlier load succeeded, else to Idle.
    if (m_state == State::Loading)
        setState(m_loadedOnce ? State::Loaded : State::Idle);
}

void LoadSlot::reject(const QString &error)
{
    m_sequence.invalidate();
    // An empty reason falls back to the text given at construction.
    m_error = error.isEmpty() ? m_fallback : error;
    m_errorKind = ServerAnswer::Kind::Refused;
    setState(State::Failed);
    Q_EMIT failed(m_error, m_errorKind);
}

void LoadSlot::send()
{
    const quint64 ticket = m_sequence.next();
    // The previous error is cleared as soon as a new request starts, so an error box following
    // this slot hides while it loads.
    m_error.clear();
    m_errorKind = ServerAnswer::Kind::Ok;
    ++m_sent;
    setState(State::Loading);
    whenReady(this, m_request(), [this, ticket](const Result<QJsonValue> &result) { finish(ticket, result); });
}

void LoadSlot::finish(quint64 ticket, const Result<QJsonValue> &result)
{
    if (!m_sequence.isCurrent(ticket))
        return; // a newer request was made, or the load was cancelled
    const ServerAnswer answer = ServerAnswer::from(result, m_fallback);
    if (!answer.ok()) {
        m_error = answer.errorText().isEmpty() ? m_fallback : answer.errorText();
        m_errorKind = answer.kind();
        setState(State::Failed);
        Q_EMIT failed(m_error, m_errorKind);
        return;
    }
    // Kept alive across the call: apply() may start the next load.
    const Apply apply = m_apply;
    if (apply)
        apply(answer);
    if (!m_sequence.isCurrent(ticket))
        return; // apply() sent a newer request
    m_loadedOnce = true;
    setState(State::Loaded);
    Q_EMIT loaded();
}

void LoadSlot::setState(State state)
{
    const bool wasLoading = m_state == State::Loading;
    const bool changed = state != m_state;
    m_state = state;
    if (changed)
        Q_EMIT stateChanged(state);
    // loadingChanged fires only on entering or leaving Loading. A retry during a load goes from
    // Loading to Loading and emits neither signal.
    if (wasLoading != (state == State::Loading))
        Q_EMIT loadingChanged(state == State::Loading);
}

} // namespace orvala

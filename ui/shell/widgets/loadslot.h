#pragma once

// One load of a panel, a tab, a dialog or a lookup: every request is
// numbered and only the answer to the newest one is applied; while it runs
// the slot is loading; a refusal leaves the server's message (or the slot's
// fallback text) and a failed call its error text; retry() sends the last
// request again. The answer is delivered through a watcher owned by the
// slot, so parent the slot to the widget it fills: an answer that arrives
// after that widget is gone is dropped with the slot.

#include "ui/services/commandcatalogue.h"
#include "ui/shell/widgets/loadsequence.h"
#include "ui/shell/widgets/serveranswer.h"

#include <QObject>

#include <functional>

namespace orvala {

class LoadSlot : public QObject
{
    Q_OBJECT
public:
    enum class State {
        Idle,    // nothing asked yet (or the load was cancelled before its answer)
        Loading, // a request is in flight
        Loaded,  // the newest answer was a success and was applied
        Failed,  // the newest answer was a refusal or a failed call
    };

    using Request = std::function<CommandCatalogue::Reply()>;
    using Apply = std::function<void(const ServerAnswer &answer)>;

    explicit LoadSlot(QObject *parent = nullptr, const QString &fallback = QStringLiteral("Erro ao carregar"));

    // The text shown for a refusal that carries no message.
    void setFallback(const QString &fallback) { m_fallback = fallback; }
    QString fallback() const { return m_fallback; }

    // Sends `request()` and, when its answer is the newest and a success,
    // calls `apply(answer)`. A refusal or a failed call leaves the previous
    // content alone and sets the error instead. The pair is kept for retry().
    void load(Request request, Apply apply);
    // Sends the last request again (nothing when none was made).
    void retry();
    // Drops the answers in flight (the record changed, the tab closed).
    void cancel();
    // From inside `apply`: the answer succeeded but is not usable (a list
    // it must carry is missing); the load fails with `error` (empty: the
    // fallback) as a refusal would, and nothing counts as loaded.
    void reject(const QString &error = {});

    State state() const { return m_state; }
    bool isLoading() const { return m_state == State::Loading; }
    bool hasError() const { return m_state == State::Failed; }
    // Whether any answer was applied since the slot was made.
    bool loadedOnce() const { return m_loadedOnce; }
    // The error of the newest answer (empty unless Failed).
    QString errorText() const { return m_error; }
    // What kind of failure the error is (a refusal or a failed call).
    ServerAnswer::Kind errorKind() const { return m_errorKind; }
    // Requests sent so far.
    int requestsSent() const { return m_sent; }

Q_SIGNALS:
    void stateChanged(orvala::LoadSlot::State state);
    void loadingChanged(bool loading);
    // The newest answer was applied.
    void loaded();
    // The newest answer was a refusal or a failed call.
    void failed(const QString &error, orvala::ServerAnswer::Kind kind);

private:
    void send();
    void finish(quint64 ticket, const Result<QJsonValue> &result);
    void setState(State state);

    LoadSequence m_sequence;
    Request m_request;
    Apply m_apply;
    QString m_fallback;
    QString m_error;
    ServerAnswer::Kind m_errorKind = ServerAnswer::Kind::Ok;
    State m_state = State::Idle;
    bool m_loadedOnce = false;
    int m_sent = 0;
};

} // namespace orvala

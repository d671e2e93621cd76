/*
 * Runs one NF-e service check at a time. `start` takes a new ticket from `m_checks`, arms the
 * single-shot timer and sends the command. The timer's slot and the answer's callback each build
 * an outcome and hand it to `finish` with that ticket. `finish` accepts only a ticket that
 * `m_checks` still reports as current while a check runs, so whichever of the two arrives first
 * decides and the other is dropped. `runningChanged` is emitted only when the running state
 * actually changes.
 */
#include "ui/setup/servicecheck.h"

#include "ui/services/commandcatalogue.h"
#include "ui/services/whenready.h"
#include "ui/shell/widgets/serveranswer.h"

#include <QJsonValue>
#include <QTimer>

namespace orvala::setup {

ServiceCheck::ServiceCheck(CommandCatalogue &catalogue, QObject *parent)
    : QObject(parent), m_catalogue(catalogue), m_timer(new QTimer(this))
{
    // Single shot, so the limit fires at most once per start; starting the timer again restarts
    // the count.
    m_timer->setSingleShot(true);
}

bool ServiceCheck::isOnline(const QJsonObject &data)
{
    const QJsonValue online = data.value(QStringLiteral("online"));
    if (online.isBool())
        return online.toBool();
    // Without a boolean `online` field, only cStat 107 counts as online; a missing or non-numeric
    // cStat reads as 0 and so as offline.
    return data.value(QStringLiteral("cStat")).toInt() == 107;
}

void ServiceCheck::start(const QString &uf, const QString &url)
{
    const quint64 ticket = m_checks.next();
    m_uf = uf;
    // Removes the previous check's timeout slot, which holds the old ticket; otherwise each
    // restart would add one more connection to the same timer.
    m_timer->disconnect(this);
    connect(m_timer, &QTimer::timeout, this, [this, ticket] {
        ServiceCheckOutcome outcome;
        outcome.kind = ServiceCheckOutcome::Kind::TimedOut;
        outcome.uf = m_uf;
        finish(ticket, outcome);
    });
    m_timer->start(m_timeoutMs);
    // Only a start from idle emits `runningChanged(true)`; restarting a running check does not
    // emit it again.
    if (!m_running) {
        m_running = true;
        Q_EMIT runningChanged(true);
    }
    // The answer callback and the timeout slot both call `finish` with the same ticket, so the
    // first to arrive decides.
    whenReady(this, m_catalogue.nfeVerificarServico(uf, url), [this, ticket](const Result<QJsonValue> &result) {
        ServiceCheckOutcome outcome;
        // `m_uf` is read when the answer arrives; a newer start would have changed it, but then
        // this ticket is no longer current and `finish` drops the outcome.
        outcome.uf = m_uf;
        if (!result.ok) {
            outcome.kind = ServiceCheckOutcome::Kind::Failed;
            outcome.error = result.error;
        } else {
            const QJsonObject envelope = result.value.toObject();
            if (ServerAnswer::isSuccessStatus(envelope.value(QStringLiteral("status")))) {
                const QJsonObject data = envelope.value(QStringLiteral("data")).toObject();
                outcome.kind = ServiceCheckOutcome::Kind::Answered;
                outcome.online = isOnline(data);
                outcome.cStat = data.value(QStringLiteral("cStat")).toInt();
                const QJsonValue motive = data.value(QStringLiteral("xMotivo"));
                outcome.motive = motive.isString() ? motive.toString() : QString();
            } else {
                outcome.kind = ServiceCheckOutcome::Kind::Refused;
                const QJsonValue status = envelope.value(QStringLiteral("status"));
                // A status that is not a string, such as a number, is turned into text through
                // QVariant.
                outcome.status = status.isString() ? status.toString() : status.toVariant().toString();
                const QJsonValue message = envelope.value(QStringLiteral("message"));
                outcome.message = message.isString() ? message.toString() : QString();
            }
        }
        finish(ticket, outcome);
    });
}

void ServiceCheck::finish(quint64 ticket, const ServiceCheckOutcome &outcome)
{
    // Rejects a replaced ticket and any call after the check has already ended.
    if (!m_checks.isCurrent(ticket) || !m_running)
        return;
    // Stopping the timer when the answer wins keeps the timeout slot from firing later for the
    // same check.
    m_timer->stop();
    m_running = false;
    // Whatever comes for this check from now on is late.
    m_checks.invalidate();
    Q_EMIT runningChanged(false);
    Q_EMIT finished(outcome);
}

} // namespace orvala::setup

#pragma once

// One check of the tax authority's NF-e service through the application
// server, shared by the certificate view's quick test and the SEFAZ view:
// `nfe.verificarservico` against a 40-second limit, whichever ends first
// deciding. Each check has its own number: the answer of a check that timed
// out, or that a newer check replaced, is dropped when it comes, so a new
// check never takes an older one's answer. The command itself is never
// withdrawn.

#include "ui/shell/widgets/loadsequence.h"

#include <QJsonObject>
#include <QObject>
#include <QString>

class QTimer;

namespace orvala {
class CommandCatalogue;
}

namespace orvala::setup {

struct ServiceCheckOutcome
{
    enum class Kind {
        Answered, // a success status: the fields below
        Refused,  // another status: `status` and `message`
        Failed,   // the call failed: `error`
        TimedOut, // the limit passed first
    };
    Kind kind = Kind::Failed;
    bool online = false;
    int cStat = 0;
    QString motive;
    QString uf; // the state asked for (empty: the server chose)
    QString status;
    QString message;
    QString error;
};

class ServiceCheck : public QObject
{
    Q_OBJECT
public:
    static constexpr int kTimeoutMs = 40'000;

    ServiceCheck(CommandCatalogue &catalogue, QObject *parent = nullptr);

    void setTimeoutMs(int ms) { m_timeoutMs = ms; }
    // Starts a new check (a running one is given up). `uf` and `url` are
    // sent only when not empty.
    void start(const QString &uf, const QString &url);
    bool isRunning() const { return m_running; }

    // Online is `online` when the answer has it, else whether `cStat` is
    // 107 (service in operation).
    static bool isOnline(const QJsonObject &data);

Q_SIGNALS:
    void runningChanged(bool running);
    void finished(const orvala::setup::ServiceCheckOutcome &outcome);

private:
    void finish(quint64 ticket, const ServiceCheckOutcome &outcome);

    CommandCatalogue &m_catalogue;
    LoadSequence m_checks;
    QTimer *m_timer = nullptr;
    int m_timeoutMs = kTimeoutMs;
    bool m_running = false;
    QString m_uf;
};

} // namespace orvala::setup

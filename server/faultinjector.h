#pragma once

// Faults for reliability tests, switched on and off at run time with the
// commands "fault.set" and "fault.limpar" (registered only when the server
// runs with --fault). A rule names a kind, optionally a command, and when it
// fires: after `apos` matching commands have passed untouched, at most
// `vezes` times (0: every time from then on). The first rule that fires
// decides; the fault commands themselves are never affected.

#include <QJsonObject>
#include <QList>
#include <QString>

#include <variant>

namespace orvala::server {

enum class FaultKind {
    None,
    Delay,    // "atraso": the answer goes out `ms` milliseconds late
    Close,    // "fechar": the connection closes; the command is not run
    Garbage,  // "lixo": the command runs, a line that is not JSON is sent instead of its answer
    Silence,  // "silencio": the command is not run and never answered; later lines are
    HalfLine, // "meia": the command runs, the first half of its answer goes out, then the connection closes
    Big,      // "grande": the command runs, its answer is padded to `bytes` bytes
};

struct FaultAction
{
    FaultKind kind = FaultKind::None;
    int ms = 0;
    qint64 bytes = 0;
};

struct FaultRule
{
    FaultKind kind = FaultKind::None;
    QString command; // empty: any command
    int ms = 0;
    qint64 bytes = 0;
    int after = 0;
    int times = 0;
    int seen = 0;
    int fired = 0;
};

class FaultInjector
{
public:
    static constexpr int kMaxDelayMs = 600000;
    static constexpr qint64 kMaxBigBytes = 64 * 1024 * 1024;

    // The line sent by a "lixo" fault.
    static QByteArray garbageLine() { return QByteArrayLiteral("<<resposta corrompida pelo modo de falhas>>"); }
    // `line` (an encoded answer) with its data object padded by a field
    // "preenchimento" so that the whole line has about `bytes` bytes.
    static QByteArray padded(const QByteArray &line, qint64 bytes);

    // A rule from its JSON form, or the Portuguese error.
    static std::variant<FaultRule, QString> parseRule(const QJsonObject &json);

    void setRules(QList<FaultRule> rules) { m_rules = std::move(rules); }
    void clear() { m_rules.clear(); }
    qsizetype ruleCount() const { return m_rules.size(); }

    // What to do with the command about to run.
    FaultAction decide(const QString &command);

private:
    QList<FaultRule> m_rules;
};

} // namespace orvala::server

#pragma once

#include <QString>

#include <utility>

namespace orvala {

// What kind of failure an error text reports, decided where the failure
// happens (from the system's error code, not from the wording, which follows
// the system's language).
enum class FailureKind : quint8 {
    None,           // no kind known: only the text tells
    ConnectionLost, // reset, aborted, unreachable, not connected, the peer closed
    Timeout,        // the receive or send time-out passed
    Refused,        // nobody listens at the address
    Protocol,       // the answer is no line of JSON in UTF-8
    ServerRefusal,  // the server answered and said no (authentication)
};

// How far an exchange got before it failed, which tells whether sending it
// again could run it twice.
enum class Progress : quint8 {
    NotSent,       // the request was never fully written: the server cannot have run it
    Sent,          // written; no byte of the answer came
    PeerClosed,    // written; the server closed the connection without a byte of answer
    AnswerStarted, // written; part of the answer came, or all of it but unreadable
};

// A value or a Portuguese error text: how every failure crosses the core's
// boundary (no exceptions, no error codes shown to anybody). `kind` and
// `progress` travel beside the text for the session manager's decisions.
template <typename T>
struct Result
{
    bool ok = false;
    T value{};
    QString error;
    FailureKind kind = FailureKind::None;
    Progress progress = Progress::Sent;

    static Result success(T v) { return Result{true, std::move(v), {}, FailureKind::None, Progress::Sent}; }
    static Result failure(QString text, FailureKind kind = FailureKind::None, Progress progress = Progress::Sent)
    {
        return Result{false, T{}, std::move(text), kind, progress};
    }
};

} // namespace orvala

#pragma once

// A small, Qt-free wrapper over the operating system's TCP sockets. The POSIX
// branch lives in nativesocket_posix.cpp, the Winsock branch in
// nativesocket_win.cpp; exactly one of them is compiled.
//
// Errors are reported as text in the form "{system description} (os error
// {code})", or as a fixed description for failures the system does not
// number ("failed to write whole buffer", "could not resolve to any
// addresses").

#include <cstddef>
#include <cstdint>
#include <string>

namespace orvala::net {

#ifdef _WIN32
using SocketHandle = std::uintptr_t;
#else
using SocketHandle = int;
#endif

// What went wrong, from the system's error code: the text follows the
// system's language and is never read to decide anything.
enum class ErrorKind {
    None,
    Timeout,        // the receive or send time-out passed
    Refused,        // nobody listens at the address
    ConnectionLost, // reset, aborted, unreachable, not connected, and every other fault
};

// Outcome of one socket operation: ok, or the error text and its kind.
struct IoStatus
{
    bool ok = true;
    ErrorKind kind = ErrorKind::None;
    std::string error;

    bool timedOut() const { return kind == ErrorKind::Timeout; }

    static IoStatus success() { return {}; }
    static IoStatus failure(std::string text, ErrorKind kind = ErrorKind::ConnectionLost)
    {
        return {false, kind, std::move(text)};
    }
};

class NativeSocket
{
public:
    NativeSocket() = default;
    ~NativeSocket();
    NativeSocket(const NativeSocket &) = delete;
    NativeSocket &operator=(const NativeSocket &) = delete;
    NativeSocket(NativeSocket &&other) noexcept;
    NativeSocket &operator=(NativeSocket &&other) noexcept;

    // Connects to "{host}:{port}": a literal IPv4 or bracketed IPv6 socket
    // address is used as it is, anything else is split at its last colon and
    // the host name resolved; the resolved addresses are tried in order.
    static IoStatus connectTo(const std::string &address, NativeSocket &out);

    bool isOpen() const;
    IoStatus setReceiveTimeout(int milliseconds);
    IoStatus setSendTimeout(int milliseconds);
    // A second handle on the same connection (shares options and state).
    IoStatus duplicate(NativeSocket &out) const;

    // Writes all bytes or fails.
    IoStatus writeAll(const char *data, std::size_t size);
    // Reads at most `capacity` bytes; `received` is 0 at end of stream.
    IoStatus readSome(char *buffer, std::size_t capacity, std::size_t &received);
    // Shuts both directions down (waking a reader blocked on another handle
    // of the same connection) and closes this handle.
    void close();
    // Shuts both directions down without closing the handle: a thread blocked
    // reading or writing on any handle of the connection returns at once.
    void shutdown();
    // Whether the peer has closed the connection (or it failed) already,
    // without waiting and without taking any byte that has arrived.
    bool peerHasClosed() const;

    // The error text for the timed-out condition, as the system words it.
    static std::string timedOutText();

private:
    explicit NativeSocket(SocketHandle handle) : m_handle(handle) {}
    SocketHandle m_handle = invalidHandle();
    static SocketHandle invalidHandle();
};

} // namespace orvala::net

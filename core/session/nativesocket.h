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

// Outcome of one socket operation: ok, or the error text. `timedOut` marks a
// receive or send timeout, so that callers can tell it from other faults.
struct IoStatus
{
    bool ok = true;
    bool timedOut = false;
    std::string error;

    static IoStatus success() { return {}; }
    static IoStatus failure(std::string text, bool timeout = false) { return {false, timeout, std::move(text)}; }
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

    // The error text for the timed-out condition, as the system words it.
    static std::string timedOutText();

private:
    explicit NativeSocket(SocketHandle handle) : m_handle(handle) {}
    SocketHandle m_handle = invalidHandle();
    static SocketHandle invalidHandle();
};

} // namespace orvala::net

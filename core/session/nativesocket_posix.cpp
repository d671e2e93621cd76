/*
 * POSIX implementation of NativeSocket: it owns one file descriptor, -1 when closed, and hands it
 * between objects only by moving. errorFor turns each failing call into an IoStatus whose kind
 * comes from errno and whose text comes from strerror_r plus the code. connectTo resolves the
 * address, tries each result until one connects, and turns on TCP_NODELAY for that socket.
 * duplicate gives a second descriptor on the same connection, so reading and writing can sit in
 * separate objects, and shutting down one wakes a thread blocked on the other.
 */
#include "core/session/nativesocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace orvala::net {

namespace {

std::string osErrorText(int code)
{
    char buf[256];
    // GNU strerror_r returns the text, which may or may not live in buf.
#if defined(__GLIBC__) && defined(_GNU_SOURCE)
    const char *text = strerror_r(code, buf, sizeof buf);
#else
    // The XSI variant returns 0 and fills buf on success; any other result falls back to a fixed
    // text.
    const char *text = strerror_r(code, buf, sizeof buf) == 0 ? buf : "Unknown error";
#endif
    return std::string(text) + " (os error " + std::to_string(code) + ")";
}

IoStatus errorFor(int code)
{
    if (code == EAGAIN || code == EWOULDBLOCK || code == ETIMEDOUT) {
        // A socket timeout surfaces as EAGAIN on POSIX; it is reported as the
        // timed-out condition, so that every platform words it the same way.
        return IoStatus::failure(osErrorText(ETIMEDOUT), ErrorKind::Timeout);
    }
    if (code == ECONNREFUSED)
        return IoStatus::failure(osErrorText(code), ErrorKind::Refused);
    // Reset, aborted, broken pipe, not connected, unreachable, and anything
    // else the system reports: the link is gone.
    return IoStatus::failure(osErrorText(code), ErrorKind::ConnectionLost);
}

IoStatus lastError()
{
    return errorFor(errno);
}

IoStatus setTimeout(int handle, int option, int milliseconds)
{
    timeval tv{};
    // For example, 2500 ms becomes 2 s and 500000 µs. A value of 0 leaves both at zero, which for
    // these options means no time-out.
    tv.tv_sec = milliseconds / 1000;
    tv.tv_usec = (milliseconds % 1000) * 1000;
    if (::setsockopt(handle, SOL_SOCKET, option, &tv, sizeof tv) != 0)
        return IoStatus::failure(osErrorText(errno));
    return IoStatus::success();
}

} // namespace

SocketHandle NativeSocket::invalidHandle()
{
    return -1;
}

NativeSocket::~NativeSocket()
{
    close();
}

NativeSocket::NativeSocket(NativeSocket &&other) noexcept : m_handle(other.m_handle)
{
    other.m_handle = invalidHandle();
}

NativeSocket &NativeSocket::operator=(NativeSocket &&other) noexcept
{
    if (this != &other) {
        // The held descriptor is closed before taking the other's, so none is leaked. The
        // self-check keeps a self-move from closing the handle it would keep.
        close();
        m_handle = other.m_handle;
        other.m_handle = invalidHandle();
    }
    return *this;
}

bool NativeSocket::isOpen() const
{
    return m_handle != invalidHandle();
}

std::string NativeSocket::timedOutText()
{
    return osErrorText(ETIMEDOUT);
}

IoStatus NativeSocket::connectTo(const std::string &address, NativeSocket &out)
{
    // Splitting at the last colon keeps the inner colons of "[::1]:8080" in the host. The brackets
    // are then stripped, so getaddrinfo sees "::1".
    const auto colon = address.rfind(':');
    if (colon == std::string::npos)
        return IoStatus::failure("invalid socket address");
    std::string host = address.substr(0, colon);
    const std::string port = address.substr(colon + 1);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);

    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo *list = nullptr;
    const int rc = ::getaddrinfo(host.c_str(), port.c_str(), &hints, &list);
    if (rc != 0) {
        // EAI_SYSTEM means the cause is in errno; every other code has its own text from
        // gai_strerror.
        if (rc == EAI_SYSTEM)
            return lastError();
        return IoStatus::failure(std::string("failed to lookup address information: ") + ::gai_strerror(rc));
    }
    // Each attempt overwrites this, so after the loop it holds the last attempt's error, or this
    // text if the list was empty.
    IoStatus status = IoStatus::failure("could not resolve to any addresses");
    for (addrinfo *ai = list; ai; ai = ai->ai_next) {
        // SOCK_CLOEXEC keeps the descriptor out of any child process started later.
        const int handle = ::socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC, ai->ai_protocol);
        if (handle < 0) {
            status = lastError();
            continue;
        }
        int rcConnect;
        // A connect interrupted by a signal is retried on the same descriptor.
        do {
            rcConnect = ::connect(handle, ai->ai_addr, ai->ai_addrlen);
        } while (rcConnect != 0 && errno == EINTR);
        if (rcConnect == 0) {
            const int one = 1;
            ::setsockopt(handle, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            // Move assignment closes whatever out held before.
            out = NativeSocket(handle);
            status = IoStatus::success();
            break;
        }
        status = errorFor(errno);
        ::close(handle);
    }
    ::freeaddrinfo(list);
    return status;
}

IoStatus NativeSocket::setReceiveTimeout(int milliseconds)
{
    return setTimeout(m_handle, SO_RCVTIMEO, milliseconds);
}

IoStatus NativeSocket::setSendTimeout(int milliseconds)
{
    return setTimeout(m_handle, SO_SNDTIMEO, milliseconds);
}

IoStatus NativeSocket::duplicate(NativeSocket &out) const
{
    // The new descriptor has close-on-exec set and refers to the same open socket, so options and
    // shutdown state are shared.
    const int handle = ::fcntl(m_handle, F_DUPFD_CLOEXEC, 0);
    if (handle < 0)
        return IoStatus::failure(osErrorText(errno));
    out = NativeSocket(handle);
    return IoStatus::success();
}

IoStatus NativeSocket::writeAll(const char *data, std::size_t size)
{
    while (size > 0) {
        // MSG_NOSIGNAL makes a closed peer return EPIPE instead of raising SIGPIPE. Because send
        // may write fewer bytes than asked, the loop advances past each partial write.
        const ssize_t n = ::send(m_handle, data, size, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return lastError();
        }
        if (n == 0)
            return IoStatus::failure("failed to write whole buffer");
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return IoStatus::success();
}

IoStatus NativeSocket::readSome(char *buffer, std::size_t capacity, std::size_t &received)
{
    for (;;) {
        // Zero is end of stream and is returned as success with received set to 0. Only EINTR is
        // retried.
        const ssize_t n = ::recv(m_handle, buffer, capacity, 0);
        if (n >= 0) {
            received = static_cast<std::size_t>(n);
            return IoStatus::success();
        }
        if (errno != EINTR)
            return lastError();
    }
}

bool NativeSocket::peerHasClosed() const
{
    if (m_handle == invalidHandle())
        return true;
    char byte = 0;
    for (;;) {
        // MSG_PEEK leaves the byte for the real reader, and MSG_DONTWAIT makes the check return at
        // once.
        const ssize_t n = ::recv(m_handle, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
        if (n > 0)
            return false; // bytes wait to be read: the peer is there
        if (n == 0)
            return true; // end of stream
        if (errno == EINTR)
            continue;
        // EAGAIN means nothing has arrived yet, so the peer is still there; any other error counts
        // as closed.
        return errno != EAGAIN && errno != EWOULDBLOCK;
    }
}

void NativeSocket::shutdown()
{
    if (m_handle != invalidHandle())
        ::shutdown(m_handle, SHUT_RDWR);
}

void NativeSocket::close()
{
    // Makes close a no-op on a closed handle, so the destructor after an explicit close or a move
    // does nothing.
    if (m_handle == invalidHandle())
        return;
    ::shutdown(m_handle, SHUT_RDWR);
    ::close(m_handle);
    m_handle = invalidHandle();
}

} // namespace orvala::net

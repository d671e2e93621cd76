/*
 * Winsock implementation of NativeSocket: a SOCKET stored as SocketHandle, INVALID_SOCKET when
 * closed, moved but never copied. ensureStarted initialises Winsock once per process at the start
 * of connectTo. The other calls act on sockets that only connectTo or duplicate create, so they
 * always come after it. errorFor maps WSAGetLastError codes to an IoStatus kind, with the text
 * from FormatMessage. duplicate goes through WSADuplicateSocketW for the current process, giving a
 * second socket on the same connection, so a reader and a writer can be shut down and closed
 * apart.
 */
#include "core/session/nativesocket.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <winsock2.h>
#include <ws2tcpip.h>

#include <mutex>

namespace orvala::net {

namespace {

void ensureStarted()
{
    // call_once runs the start-up exactly once even when several threads connect together; version
    // 2.2 is requested.
    static std::once_flag once;
    std::call_once(once, [] {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
    });
}

std::string osErrorText(int code)
{
    char *text = nullptr;
    // With ALLOCATE_BUFFER the system allocates the text, so it is released with LocalFree below.
    // IGNORE_INSERTS keeps placeholders in system messages from being expanded.
    const DWORD len =
        FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, static_cast<DWORD>(code), MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
                       reinterpret_cast<LPSTR>(&text), 0, nullptr);
    std::string description = len && text ? std::string(text, len) : std::string("Unknown error");
    if (text)
        LocalFree(text);
    // System messages end in CR LF. They are stripped so " (os error N)" follows on the same line.
    while (!description.empty() && (description.back() == '\n' || description.back() == '\r'))
        description.pop_back();
    return description + " (os error " + std::to_string(code) + ")";
}

IoStatus errorFor(int code)
{
    // Both codes are reported with the text of WSAETIMEDOUT, so a time-out reads the same
    // whichever code the call returned.
    if (code == WSAETIMEDOUT || code == WSAEWOULDBLOCK)
        return IoStatus::failure(osErrorText(WSAETIMEDOUT), ErrorKind::Timeout);
    if (code == WSAECONNREFUSED)
        return IoStatus::failure(osErrorText(code), ErrorKind::Refused);
    // Reset, aborted, not connected, unreachable, and anything else the
    // system reports: the link is gone.
    return IoStatus::failure(osErrorText(code), ErrorKind::ConnectionLost);
}

IoStatus lastError()
{
    return errorFor(WSAGetLastError());
}

IoStatus setTimeout(SOCKET handle, int option, int milliseconds)
{
    // Winsock takes these time-outs as a DWORD count of milliseconds rather than a timeval; 0
    // means no time-out.
    const DWORD value = static_cast<DWORD>(milliseconds);
    if (::setsockopt(handle, SOL_SOCKET, option, reinterpret_cast<const char *>(&value), sizeof value) != 0)
        return IoStatus::failure(osErrorText(WSAGetLastError()));
    return IoStatus::success();
}

} // namespace

SocketHandle NativeSocket::invalidHandle()
{
    return static_cast<SocketHandle>(INVALID_SOCKET);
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
        // The held socket is closed before taking over the other's, and the self-check keeps a
        // self-move from closing it.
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
    return osErrorText(WSAETIMEDOUT);
}

IoStatus NativeSocket::connectTo(const std::string &address, NativeSocket &out)
{
    ensureStarted();
    const auto colon = address.rfind(':');
    if (colon == std::string::npos)
        return IoStatus::failure("invalid socket address");
    std::string host = address.substr(0, colon);
    const std::string port = address.substr(colon + 1);
    // "[::1]:8080" splits at its last colon into "[::1]" and "8080"; the brackets are stripped for
    // getaddrinfo.
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);

    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo *list = nullptr;
    if (::getaddrinfo(host.c_str(), port.c_str(), &hints, &list) != 0)
        return IoStatus::failure(osErrorText(WSAGetLastError()));
    // Overwritten by each attempt, so after the loop it holds the last attempt's error, or this
    // text when the list was empty.
    IoStatus status = IoStatus::failure("could not resolve to any addresses");
    for (addrinfo *ai = list; ai; ai = ai->ai_next) {
        // WSA_FLAG_NO_HANDLE_INHERIT keeps child processes from inheriting the socket.
        const SOCKET handle = WSASocketW(ai->ai_family, ai->ai_socktype, ai->ai_protocol, nullptr, 0,
                                         WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
        if (handle == INVALID_SOCKET) {
            status = lastError();
            continue;
        }
        if (::connect(handle, ai->ai_addr, static_cast<int>(ai->ai_addrlen)) == 0) {
            BOOL one = TRUE;
            ::setsockopt(handle, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char *>(&one), sizeof one);
            out = NativeSocket(static_cast<SocketHandle>(handle));
            status = IoStatus::success();
            break;
        }
        // Read before closesocket, which could replace the thread's last error code.
        status = lastError();
        ::closesocket(handle);
    }
    ::freeaddrinfo(list);
    return status;
}

IoStatus NativeSocket::setReceiveTimeout(int milliseconds)
{
    return setTimeout(static_cast<SOCKET>(m_handle), SO_RCVTIMEO, milliseconds);
}

IoStatus NativeSocket::setSendTimeout(int milliseconds)
{
    return setTimeout(static_cast<SOCKET>(m_handle), SO_SNDTIMEO, milliseconds);
}

IoStatus NativeSocket::duplicate(NativeSocket &out) const
{
    WSAPROTOCOL_INFOW info;
    // WSADuplicateSocketW fills a protocol info for the target process, here this one. WSASocketW
    // with that info then opens a new handle on the same connection.
    if (WSADuplicateSocketW(static_cast<SOCKET>(m_handle), GetCurrentProcessId(), &info) != 0)
        return IoStatus::failure(osErrorText(WSAGetLastError()));
    const SOCKET handle = WSASocketW(info.iAddressFamily, info.iSocketType, info.iProtocol, &info, 0,
                                     WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
    if (handle == INVALID_SOCKET)
        return IoStatus::failure(osErrorText(WSAGetLastError()));
    out = NativeSocket(static_cast<SocketHandle>(handle));
    return IoStatus::success();
}

IoStatus NativeSocket::writeAll(const char *data, std::size_t size)
{
    while (size > 0) {
        // send takes an int length, so a larger buffer goes out in pieces of at most 0x7fffffff
        // bytes, and partial sends advance the pointer.
        const int chunk = size > 0x7fffffff ? 0x7fffffff : static_cast<int>(size);
        const int n = ::send(static_cast<SOCKET>(m_handle), data, chunk, 0);
        if (n == SOCKET_ERROR)
            return lastError();
        if (n == 0)
            return IoStatus::failure("failed to write whole buffer");
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return IoStatus::success();
}

IoStatus NativeSocket::readSome(char *buffer, std::size_t capacity, std::size_t &received)
{
    // Capped for the int length; the caller simply receives fewer bytes, which a read of at most
    // capacity bytes allows.
    const int chunk = capacity > 0x7fffffff ? 0x7fffffff : static_cast<int>(capacity);
    const int n = ::recv(static_cast<SOCKET>(m_handle), buffer, chunk, 0);
    if (n == SOCKET_ERROR) {
        return lastError();
    }
    received = static_cast<std::size_t>(n);
    return IoStatus::success();
}

bool NativeSocket::peerHasClosed() const
{
    if (m_handle == invalidHandle())
        return true;
    const SOCKET handle = static_cast<SOCKET>(m_handle);
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(handle, &readable);
    timeval now{0, 0};
    // A zero timeval makes select poll without waiting; Winsock ignores the first argument.
    const int ready = ::select(0, &readable, nullptr, nullptr, &now);
    if (ready == 0)
        return false; // nothing has arrived: the connection is quiet
    if (ready == SOCKET_ERROR)
        return true;
    char byte = 0;
    // A readable socket can mean waiting data or a closed or failed connection. Peeking one byte
    // without removing it tells the two apart.
    const int n = ::recv(handle, &byte, 1, MSG_PEEK);
    return n <= 0; // 0: end of stream; an error: the link failed
}

void NativeSocket::shutdown()
{
    // SD_BOTH stops sending and receiving but keeps the handle, so the handle still has to be
    // closed later.
    if (m_handle != invalidHandle())
        ::shutdown(static_cast<SOCKET>(m_handle), SD_BOTH);
}

void NativeSocket::close()
{
    // Returns early on an invalid handle, so repeated closes and the destructor after close do
    // nothing.
    if (m_handle == invalidHandle())
        return;
    ::shutdown(static_cast<SOCKET>(m_handle), SD_BOTH);
    ::closesocket(static_cast<SOCKET>(m_handle));
    m_handle = invalidHandle();
}

} // namespace orvala::net

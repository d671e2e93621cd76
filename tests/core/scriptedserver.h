/*
 * Every accepted connection gets its own worker thread, and all workers share one script. The
 * server binds to a port the kernel picks. ScriptedConnection keeps received bytes in a buffer so
 * a script can read whole lines, and it sends until every byte is out or the socket fails.
 * Destroying the server wakes the accept thread by shutting down the listening socket, then joins
 * each worker, so it waits for every script to return.
 */
#pragma once

// A loopback TCP server for wire tests: every accepted connection is handed
// to the test's script on its own thread, which reads the client's lines and
// writes whatever bytes the test wants back.

#include <QtGlobal>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace orvala::test {

class ScriptedConnection
{
public:
    explicit ScriptedConnection(int fd) : m_fd(fd) {}
    ~ScriptedConnection() { close(); }

    // The next line without its line feed; false at end of stream.
    bool readLine(std::string &line)
    {
        line.clear();
        for (;;) {
            // Bytes after the first line feed stay in m_buffer for the next call, so one recv that
            // brings several lines loses none of them.
            const auto nl = m_buffer.find('\n');
            if (nl != std::string::npos) {
                line = m_buffer.substr(0, nl);
                m_buffer.erase(0, nl + 1);
                return true;
            }
            char chunk[65536];
            const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, 0);
            // Zero means the peer closed and a negative value means an error; in both cases a
            // partial line left in the buffer is not returned.
            if (n <= 0)
                return false;
            m_buffer.append(chunk, static_cast<size_t>(n));
        }
    }
    void write(const std::string &bytes)
    {
        size_t done = 0;
        while (done < bytes.size()) {
            // MSG_NOSIGNAL stops a closed peer from raising SIGPIPE; if a send fails, the rest of
            // the bytes are dropped without any report.
            const ssize_t n = ::send(m_fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n <= 0)
                return;
            done += static_cast<size_t>(n);
        }
    }
    void close()
    {
        if (m_fd >= 0) {
            ::shutdown(m_fd, SHUT_RDWR);
            ::close(m_fd);
            m_fd = -1;
        }
    }

private:
    int m_fd;
    std::string m_buffer;
};

class ScriptedServer
{
public:
    using Script = std::function<void(ScriptedConnection &)>;

    explicit ScriptedServer(Script script) : m_script(std::move(script))
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        const int one = 1;
        ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        // Zeroing the address leaves port 0, so bind takes a free port and getsockname then reads
        // back which one.
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listen, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
        ::listen(m_listen, 16);
        socklen_t len = sizeof addr;
        ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&addr), &len);
        m_port = ntohs(addr.sin_port);
        m_acceptor = std::thread([this] { acceptLoop(); });
    }
    ~ScriptedServer()
    {
        // The flag is set before the shutdown so that the accept loop, woken by the failed accept,
        // knows it should leave.
        m_stopping = true;
        ::shutdown(m_listen, SHUT_RDWR);
        ::close(m_listen);
        m_acceptor.join();
        // Workers are joined after the acceptor, so no new worker can be added during the join; a
        // script still blocked in readLine holds up this join until its client closes.
        for (auto &t : m_workers)
            t.join();
    }

    quint16 port() const { return m_port; }
    int connectionCount() const { return m_connections.load(); }

private:
    void acceptLoop()
    {
        for (;;) {
            const int fd = ::accept(m_listen, nullptr, nullptr);
            // A connection that arrives after shutdown has begun is closed at once and never given
            // to the script.
            if (fd < 0 || m_stopping) {
                if (fd >= 0)
                    ::close(fd);
                return;
            }
            ++m_connections;
            std::lock_guard lock(m_mutex);
            m_workers.emplace_back([this, fd] {
                ScriptedConnection connection(fd);
                m_script(connection);
            });
        }
    }

    Script m_script;
    int m_listen = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::atomic<int> m_connections{0};
    std::mutex m_mutex;
    std::thread m_acceptor;
    std::vector<std::thread> m_workers;
};

// The usual first exchange: read the auth line, answer with a token.
inline std::string acceptAuth(ScriptedConnection &c, const std::string &token = "tok-123456789abcdef")
{
    std::string line;
    c.readLine(line);
    // The reply is one line ending in a line feed, and the auth line is returned so tests can look
    // at what the client sent.
    c.write(R"({"data":{"token":")" + token
            + R"("},"message":"ok","status":"ok"})"
              "\n");
    return line;
}

} // namespace orvala::test

/*
 * Reads newline-terminated lines from a socket through a reusable buffer, and writes through a
 * pending buffer. readLine first uses the bytes that earlier calls left between m_pos and m_end,
 * then refills the buffer. Once a line holds a buffer's worth of bytes, it receives straight into
 * the line and moves any bytes past the line feed back into m_buffer for the next call.
 * skipBufferedLineBreaks only moves m_pos and never touches the socket.
 */
#include "core/session/linereader.h"

#include <cstring>

namespace orvala::net {

LineReader::LineReader(NativeSocket socket) : m_socket(std::move(socket)), m_buffer(kBufferSize) {}

IoStatus LineReader::readLine(QByteArray &line)
{
    line.resize(0);
    for (;;) {
        if (m_pos == m_end) {
            std::size_t received = 0;
            // Reached only when the buffer is empty. For example, a line that has gathered 8192
            // bytes with no line feed switches to direct receives.
            if (line.size() >= static_cast<qsizetype>(kBufferSize)) {
                // A long line: receive straight into it, in chunks that grow
                // with the line, instead of 8 KiB at a time through the buffer.
                const std::size_t chunk = std::min<std::size_t>(static_cast<std::size_t>(line.size()), 1 << 20);
                // The chunk above is the line's size capped at 1 MiB, so a line of 8192 bytes asks
                // for 8192 more and one of 16384 asks for 16384.
                const qsizetype old = line.size();
                line.resize(old + static_cast<qsizetype>(chunk));
                IoStatus status = m_socket.readSome(line.data() + old, chunk, received);
                // Cut back to the bytes actually received, or to the old size on failure, so no
                // unfilled bytes stay in the line.
                line.resize(old + static_cast<qsizetype>(status.ok ? received : 0));
                if (!status.ok)
                    return status;
                if (received == 0)
                    return IoStatus::success();
                const char *start = line.constData() + old;
                const void *nl = std::memchr(start, '\n', received);
                if (nl) {
                    // For example, 300 bytes received with the line feed at offset 99: 100 bytes
                    // stay in the line and 200 go to the buffer, which grows if it is smaller.
                    const std::size_t keep = static_cast<std::size_t>(static_cast<const char *>(nl) - start) + 1;
                    const std::size_t rest = received - keep;
                    if (m_buffer.size() < rest)
                        m_buffer.resize(rest);
                    std::memcpy(m_buffer.data(), start + keep, rest);
                    m_pos = 0;
                    m_end = rest;
                    line.resize(old + static_cast<qsizetype>(keep));
                    return IoStatus::success();
                }
                continue;
            }
            IoStatus status = m_socket.readSome(m_buffer.data(), kBufferSize, received);
            if (!status.ok)
                return status;
            if (received == 0)
                return IoStatus::success();
            m_pos = 0;
            m_end = received;
        }
        const char *start = m_buffer.data() + m_pos;
        const std::size_t available = m_end - m_pos;
        const void *nl = std::memchr(start, '\n', available);
        if (nl) {
            const std::size_t take = static_cast<std::size_t>(static_cast<const char *>(nl) - start) + 1;
            line.append(start, static_cast<qsizetype>(take));
            m_pos += take;
            return IoStatus::success();
        }
        line.append(start, static_cast<qsizetype>(available));
        m_pos = m_end;
    }
}

void LineReader::skipBufferedLineBreaks()
{
    while (m_pos < m_end && (m_buffer[m_pos] == '\n' || m_buffer[m_pos] == '\r'))
        ++m_pos;
}

IoStatus BufferedWriter::write(const QByteArray &data)
{
    if (m_pending.size() + data.size() > static_cast<qsizetype>(kBufferSize)) {
        IoStatus status = flush();
        if (!status.ok)
            return status;
    }
    // Any pending bytes have always been sent by this point, because data this large overflows the
    // buffer whenever some are pending.
    if (data.size() >= static_cast<qsizetype>(kBufferSize))
        return m_socket.writeAll(data.constData(), static_cast<std::size_t>(data.size()));
    m_pending.append(data);
    return IoStatus::success();
}

IoStatus BufferedWriter::flush()
{
    if (m_pending.isEmpty())
        return IoStatus::success();
    IoStatus status = m_socket.writeAll(m_pending.constData(), static_cast<std::size_t>(m_pending.size()));
    // Cleared even when the write failed, so a later flush never sends them again.
    m_pending.clear();
    return status;
}

} // namespace orvala::net

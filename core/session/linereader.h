#pragma once

#include "core/session/nativesocket.h"

#include <QByteArray>

#include <vector>

namespace orvala::net {

// A buffered reader over one socket handle: reads whole lines of any length.
// Bytes received past the end of a line stay buffered for the next read.
class LineReader
{
public:
    static constexpr std::size_t kBufferSize = 8 * 1024;

    explicit LineReader(NativeSocket socket);

    // Reads up to and including the next line feed, or to the end of the
    // stream. `line` is overwritten (its capacity is reused); it is empty at
    // end of stream.
    IoStatus readLine(QByteArray &line);

    // Drops line breaks that are already buffered: the extra breaks that end
    // an answer written as "...\n\r\n" belong to it, not to the next one.
    void skipBufferedLineBreaks();

    void close() { m_socket.close(); }

private:
    NativeSocket m_socket;
    std::vector<char> m_buffer;
    std::size_t m_pos = 0;
    std::size_t m_end = 0;
};

// Writes through an 8 KiB buffer: text shorter than the buffer is held until
// flush, longer text goes to the socket at once. Which of the two calls fails
// therefore depends on the size, as with any buffered writer.
class BufferedWriter
{
public:
    static constexpr std::size_t kBufferSize = 8 * 1024;

    explicit BufferedWriter(NativeSocket &socket) : m_socket(socket) {}
    IoStatus write(const QByteArray &data);
    IoStatus flush();

private:
    NativeSocket &m_socket;
    QByteArray m_pending;
};

} // namespace orvala::net

/*
 * Cuts the next text out of the waiting bytes and erases what it used.
 */
#include "daemon/receive_buffer.h"

#include <algorithm>

namespace vmesock {

std::string ReceiveBuffer::take(std::size_t maximum)
{
    // With NULs only, the search gives npos, so the minimum makes the text empty.
    const std::size_t start = std::min(m_bytes.find_first_not_of('\0'), m_bytes.size());
    const std::size_t nul = m_bytes.find('\0', start);
    const std::size_t end = std::min({ start + maximum, nul, m_bytes.size() });
    std::string text = m_bytes.substr(start, end - start);
    std::size_t drop = end;
    if (drop < m_bytes.size() && m_bytes[drop] == '\0')
        ++drop;
    m_bytes.erase(0, drop);
    return text;
}

} // namespace vmesock

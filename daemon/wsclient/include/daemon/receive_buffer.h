// What one receive brought and has not yet been handed over: texts are
// taken from it up to a maximum length or a NUL byte (which is dropped),
// so no byte of a reply is lost between reads.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vmesock {

class ReceiveBuffer {
public:
    bool empty() const { return m_bytes.empty(); }
    std::size_t size() const { return m_bytes.size(); }
    void fill(std::string_view bytes) { m_bytes.append(bytes); }
    void clear() { m_bytes.clear(); }
    // At most `maximum` characters, without NUL bytes; the NUL bytes before
    // and the one after the text are dropped.
    std::string take(std::size_t maximum);

private:
    std::string m_bytes;
};

} // namespace vmesock

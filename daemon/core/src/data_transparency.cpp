#include "daemon/data_transparency.h"

namespace vmesock {

void DataStuffer::put(std::string_view bytes, std::string& out)
{
    for (const char c : bytes) {
        if (c == '\n' && m_after_cr) {
            // The LF of a CR LF whose line end went out with the CR.
            m_after_cr = false;
            continue;
        }
        m_after_cr = c == '\r';
        if (c == '\r' || c == '\n') {
            out += "\r\n";
            m_line_start = true;
            continue;
        }
        if (m_line_start && c == '.')
            out += '.';
        m_line_start = false;
        out += c;
    }
}

void DataStuffer::put_line(std::string_view line, std::string& out)
{
    put(line, out);
    put("\r\n", out);
}

std::string DataStuffer::end_of_data() const { return m_line_start ? ".\r\n" : "\r\n.\r\n"; }

} // namespace vmesock

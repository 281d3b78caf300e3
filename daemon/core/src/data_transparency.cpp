#include "daemon/data_transparency.h"

namespace vmesock {

void DataStuffer::put(std::string_view bytes, std::string& out)
{
    for (const char c : bytes) {
        switch (m_ends.take(c)) {
        case LineEnds::Kind::SecondHalf:
            // The LF of a CR LF whose line end went out with the CR.
            break;
        case LineEnds::Kind::LineEnd:
            out += "\r\n";
            m_line_start = true;
            break;
        case LineEnds::Kind::Byte:
            if (m_line_start && c == '.')
                out += '.';
            m_line_start = false;
            out += c;
            break;
        }
    }
}

void DataStuffer::put_line(std::string_view line, std::string& out)
{
    put(line, out);
    put("\r\n", out);
}

std::string DataStuffer::end_of_data() const { return m_line_start ? ".\r\n" : "\r\n.\r\n"; }

} // namespace vmesock

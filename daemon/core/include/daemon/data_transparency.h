// The text of a message on the wire between DATA (or POST) and its end:
// every line end is CR LF (a CR or LF on its own becomes one), a line that
// begins with "." gets one more in front, so that nothing in a header or a
// body can end the data early. The end of data follows the last line end.
#pragma once

#include <string>
#include <string_view>

namespace vmesock {

// Tells the line ends of a byte stream: a CR, an LF, or a CR LF pair, whose
// LF is the second half of the line end the CR began.
class LineEnds {
public:
    enum class Kind { Byte, LineEnd, SecondHalf };
    Kind take(char c)
    {
        if (c == '\n' && m_after_cr) {
            m_after_cr = false;
            return Kind::SecondHalf;
        }
        m_after_cr = c == '\r';
        return c == '\r' || c == '\n' ? Kind::LineEnd : Kind::Byte;
    }
    void reset() { m_after_cr = false; }

private:
    bool m_after_cr { false };
};

class DataStuffer {
public:
    // Appends the wire form of `bytes` to `out`; the state carries over
    // from one call to the next.
    void put(std::string_view bytes, std::string& out);
    // Appends one line and its line end.
    void put_line(std::string_view line, std::string& out);
    // The end of data: a line end first when the text did not end with one.
    std::string end_of_data() const;
    bool at_line_start() const { return m_line_start; }

private:
    bool m_line_start { true };
    LineEnds m_ends;
};

// Splits bytes into lines at CR LF, CR or LF; the line ends are not kept.
// A last line without an end is given by finish().
class LineSplitter {
public:
    template <class Sink>
    void put(std::string_view bytes, Sink&& sink)
    {
        for (const char c : bytes) {
            switch (m_ends.take(c)) {
            case LineEnds::Kind::SecondHalf:
                break;
            case LineEnds::Kind::LineEnd:
                sink(std::string_view(m_line));
                m_line.clear();
                break;
            case LineEnds::Kind::Byte:
                m_line += c;
                break;
            }
        }
    }
    template <class Sink>
    void finish(Sink&& sink)
    {
        if (!m_line.empty())
            sink(std::string_view(m_line));
        m_line.clear();
        m_ends.reset();
    }

private:
    std::string m_line;
    LineEnds m_ends;
};

} // namespace vmesock

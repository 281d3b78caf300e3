// The one output file of the sorter, written through a 16 KB buffer.
#pragma once

#include <sorter/sort_run.h>

#include <string>

namespace sorter {

class OutputFile {
public:
    explicit OutputFile(SortPort& port)
        : m_port(port)
    {
    }
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    bool create(const std::string& path);
    void put(char c);
    // Writes what is buffered and closes; true when every byte reached the
    // file. A file that lost bytes is removed, never left half-written.
    bool finish();
    bool is_open() const { return m_open; }

private:
    void flush();

    SortPort& m_port;
    std::string m_path;
    std::string m_buffer;
    bool m_open { false };
    bool m_failed { false };
};

} // namespace sorter

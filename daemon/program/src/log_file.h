// The daemon's log file: a text file on the DOS file layer, appended to or
// created anew, written a line at a time.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace vmesock {

class LogFile {
public:
    LogFile() = default;
    ~LogFile() { close(); }
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    // Opens the DOS path; false when it cannot be opened.
    bool open(const std::string& dos_path, bool append);
    bool is_open() const { return m_file != nullptr; }
    // The text and a line end; false when it could not be written.
    bool write_line(std::string_view text);
    void close();

private:
    std::FILE* m_file { nullptr };
};

} // namespace vmesock

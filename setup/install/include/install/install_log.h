// The install log: a text file of CR LF lines that outlives the run. Each
// line is appended by opening the file, writing and closing it; a line that
// cannot be written says so once and turns the log off.
#pragma once

#include <win/types.h>

#include <functional>
#include <string>
#include <string_view>

namespace install {

class InstallLog {
public:
    // `report` shows the failure of a write (the program's box).
    explicit InstallLog(std::function<void(const std::string&)> report = {})
        : m_report(std::move(report))
    {
    }

    // Starts logging into the new, empty file at `dos_path` with the header
    // lines; false (and logging off) when they cannot be written.
    bool start(const std::string& dos_path);
    void write_line(std::string_view text);
    void write_lines(std::initializer_list<std::string_view> lines);

    bool on() const { return m_on; }
    const std::string& path() const { return m_path; }

private:
    bool append(std::string_view text);

    std::function<void(const std::string&)> m_report;
    std::string m_path;
    bool m_on { false };
};

inline constexpr const char* kLogWriteFailed = "ERROR: Unable to update INSTALL Log!";

} // namespace install

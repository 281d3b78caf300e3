// The install log's lines.
#include <install/install_log.h>

#include <text/ascii.h>
#include <win/dos.h>

namespace install {

// If a heading line fails, the log is switched off and false is returned without calling m_report.
bool InstallLog::start(const std::string& dos_path)
{
    m_path = dos_path;
    m_on = true;
    for (const std::string& line : { std::string("Tavrek Installer v2.1.1 Log File:"), std::string(33, '-'), std::string(),
             std::string("NOTE: This file is NOT automatically deleted..."),
             "(Location of this file: " + text::to_lower(dos_path) + ")", std::string() })
        if (!append(line)) {
            m_on = false;
            return false;
        }
    return true;
}

bool InstallLog::append(std::string_view text)
{
    // The file is opened and closed for each line, so no handle stays open between lines. Seeking
    // to the end first keeps earlier lines from being overwritten.
    auto file = kernel::DosFile::open(m_path, kernel::DosFile::Access::Write);
    if (!file || !file->seek(0, 2))
        return false;
    std::string line(text);
    line += "\r\n";
    if (file->write(line.data(), line.size()) != kernel::DosError::None)
        return false;
    return file->close() == kernel::DosError::None;
}

void InstallLog::write_line(std::string_view text)
{
    if (!m_on)
        return;
    if (append(text))
        return;
    // Switched off before reporting, so a report handler that logs cannot come back here, and a
    // failure is reported once.
    m_on = false;
    if (m_report)
        m_report(kLogWriteFailed);
}

void InstallLog::write_lines(std::initializer_list<std::string_view> lines)
{
    for (auto line : lines)
        write_line(line);
}

} // namespace install

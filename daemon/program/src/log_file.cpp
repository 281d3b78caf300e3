/*
 * Writes lines to one C stream, which open() replaces and close() sets back to null, so a repeated
 * close does nothing.
 */
#include "log_file.h"

#include <win/dos.h>

namespace vmesock {

bool LogFile::open(const std::string& dos_path, bool append)
{
    close();
    const auto linux_path = kernel::dos_to_linux(dos_path);
    if (!linux_path)
        return false;
    m_file = std::fopen(linux_path->c_str(), append ? "ab" : "wb");
    return m_file != nullptr;
}

bool LogFile::write_line(std::string_view text)
{
    if (!m_file)
        return false;
    // The flush counts too: a line that cannot leave the buffer also gives false.
    const bool ok = std::fwrite(text.data(), 1, text.size(), m_file) == text.size() && std::fputs("\r\n", m_file) >= 0
        && std::fflush(m_file) == 0;
    return ok;
}

void LogFile::close()
{
    if (m_file)
        std::fclose(m_file);
    m_file = nullptr;
}

} // namespace vmesock

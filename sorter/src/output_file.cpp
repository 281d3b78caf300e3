/*
 * Collects characters and hands them to the port in blocks; a failed write is remembered until
 * finish(), which then removes the file.
 */
#include "output_file.h"

namespace sorter {

OutputFile::~OutputFile()
{
    // A file still open after an early return is finished here.
    if (m_open)
        finish();
}

bool OutputFile::create(const std::string& path)
{
    m_path = path;
    m_buffer.clear();
    m_buffer.reserve(kOutputBufferSize);
    m_failed = false;
    m_open = m_port.create(path);
    return m_open;
}

void OutputFile::put(char c)
{
    m_buffer += c;
    if (m_buffer.size() >= kOutputBufferSize)
        flush();
}

void OutputFile::flush()
{
    if (!m_buffer.empty() && !m_port.write(m_buffer)) {
        if (!m_failed)
            m_port.tell("ERROR TDL0004: Problem writing to disk.", Box::Exclamation);
        m_failed = true;
    }
    // Emptied after a failed write too, so the buffer cannot keep growing.
    m_buffer.clear();
}

bool OutputFile::finish()
{
    if (!m_open)
        return false;
    flush();
    m_open = false;
    if (!m_port.close()) {
        m_port.tell("ERROR TDL0005: Disk Write Error.", Box::Exclamation);
        m_failed = true;
    }
    if (m_failed)
        m_port.remove(m_path);
    return !m_failed;
}

} // namespace sorter

/*
 * Keeps a list of lower-cased output paths, where a second add of the same path marks it complete.
 */
#include <decode/decode_log.h>
#include <text/ascii.h>
#include <decode/dos_names.h>

#include <algorithm>

namespace vme::decode {

void DecodeLog::add(std::string_view path)
{
    std::string entry = text::to_lower(path);
    auto it = std::find(m_entries.begin(), m_entries.end(), entry);
    if (it == m_entries.end()) {
        m_entries.push_back(std::move(entry));
        return;
    }
    // The plain entry is removed first, so the marked one takes its place at the end.
    m_entries.erase(it);
    m_entries.push_back(entry + std::string(kCompleteMark));
}

std::string DecodeLog::file_text() const
{
    std::string text;
    for (const std::string& entry : m_entries)
        text += entry + "\r\n";
    return text;
}

} // namespace vme::decode

// The list of decoded output files that the virus-scanner link reads, and
// its file form "vmedcode.dat": one lower-case path a line, followed by
// " *" once the file was closed complete; lines end with CR LF.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vme::decode {

inline constexpr std::string_view kDecodeLogFileName = "vmedcode.dat";
inline constexpr std::string_view kCompleteMark = " *";

class DecodeLog {
public:
    // An opened output is appended; a path already listed is removed and
    // appended again with the completion mark.
    void add(std::string_view path);
    void clear() { m_entries.clear(); }
    void assign(std::vector<std::string> entries) { m_entries = std::move(entries); }

    const std::vector<std::string>& entries() const { return m_entries; }
    std::string file_text() const;

private:
    std::vector<std::string> m_entries;
};

} // namespace vme::decode

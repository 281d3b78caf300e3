// Case folding of the ANSI character set: ASCII letters and the accented
// letters above 127 compare without case.
#pragma once

#include <string>
#include <string_view>

namespace kernel::detail {

constexpr unsigned char ansi_upper(unsigned char c)
{
    if (c >= 'a' && c <= 'z')
        return static_cast<unsigned char>(c - 32);
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return static_cast<unsigned char>(c - 32);
    switch (c) {
    case 0x9A: return 0x8A; // s caron
    case 0x9C: return 0x8C; // oe
    case 0x9E: return 0x8E; // z caron
    case 0xFF: return 0x9F; // y diaeresis
    default: return c;
    }
}

inline bool ansi_equal(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (ansi_upper(static_cast<unsigned char>(a[i])) != ansi_upper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

inline std::string ansi_upper(std::string_view s)
{
    std::string out(s);
    for (auto& c : out)
        c = static_cast<char>(ansi_upper(static_cast<unsigned char>(c)));
    return out;
}

} // namespace kernel::detail

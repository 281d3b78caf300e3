// ASCII text helpers for every layer of the suite: case mapping and
// comparison without case, as DOS names, INI keys and format markers need.
// Bytes above 127 are left as they are (no locale is ever consulted).
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

namespace text {

constexpr char to_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }
constexpr char to_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - ('a' - 'A')) : c; }

inline std::string to_lower(std::string_view s)
{
    std::string out(s);
    for (char& c : out) c = to_lower(c);
    return out;
}

inline std::string to_upper(std::string_view s)
{
    std::string out(s);
    for (char& c : out) c = to_upper(c);
    return out;
}

// Equal when they differ only in the case of ASCII letters.
constexpr bool same_text(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (to_lower(a[i]) != to_lower(b[i])) return false;
    return true;
}

constexpr bool starts_with_text(std::string_view s, std::string_view prefix)
{
    return s.size() >= prefix.size() && same_text(s.substr(0, prefix.size()), prefix);
}

constexpr bool ends_with_text(std::string_view s, std::string_view suffix)
{
    return s.size() >= suffix.size() && same_text(s.substr(s.size() - suffix.size()), suffix);
}

// Position of needle in s compared without case, or npos.
constexpr std::size_t find_text(std::string_view s, std::string_view needle, std::size_t from = 0)
{
    if (needle.size() > s.size()) return std::string_view::npos;
    for (std::size_t i = from; i + needle.size() <= s.size(); ++i)
        if (same_text(s.substr(i, needle.size()), needle)) return i;
    return std::string_view::npos;
}

constexpr bool contains_text(std::string_view s, std::string_view needle)
{
    return find_text(s, needle) != std::string_view::npos;
}

// Blanks and tabs (and, with line ends, CR and LF) removed from both ends.
constexpr std::string_view trim(std::string_view s, std::string_view blanks = " \t")
{
    const auto first = s.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(blanks);
    return s.substr(first, last - first + 1);
}

} // namespace text

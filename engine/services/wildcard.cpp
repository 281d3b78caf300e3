/*
 * Matches a name from its start against a pattern where "|" takes one character and "~" skips
 * ahead to the character after it; name text left over is ignored.
 */
#include "services/wildcard.h"

namespace vme {

bool WildcardMatch(std::string_view name, std::string_view pattern)
{
    if (name.empty() || pattern.empty())
        return false;
    if (pattern.find_first_of("|~") == std::string_view::npos)
        return name.starts_with(pattern);
    if (pattern.back() == '~')
        return false;

    bool result = false;
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < name.size() && j < pattern.size()) {
        if (pattern[j] == '|') {
            ++i;
            ++j;
            continue;
        }
        if (pattern[j] == '~') {
            // A trailing "~" was refused above, so a character follows it.
            ++j;
            // Stops at the first hit or the last character, so the comparison below decides;
            // earlier choices are not retried.
            while (i + 1 < name.size() && name[i] != pattern[j])
                ++i;
        }
        result = name[i] == pattern[j];
        if (!result)
            return false;
        ++i;
        ++j;
    }
    return result;
}

} // namespace vme

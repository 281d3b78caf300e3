/*
 * Returns case-changed copies of a text, byte by byte; the unsigned char parameter keeps bytes
 * above 127 in the range std::tolower and std::toupper accept.
 */
#include "text.h"

#include <algorithm>
#include <cctype>

namespace vme::mac::detail {

std::string lower(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

std::string upper(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return out;
}

} // namespace vme::mac::detail

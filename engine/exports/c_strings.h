// Moving text between the engine and its callers' C strings.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <optional>
#include <string>

namespace vme {

// Room the suite's string arguments have: 255 characters and the NUL.
inline constexpr std::size_t kStringRoom = 256;

// The caller's text; nullopt when it is NULL or longer than 255 characters.
inline std::optional<std::string> read_c_string(const char* text)
{
    if (!text)
        return std::nullopt;
    const std::size_t length = strnlen(text, kStringRoom);
    if (length >= kStringRoom)
        return std::nullopt;
    return std::string(text, length);
}

// Copies `text` into `dest`, cut to `room` - 1 characters and NUL-terminated.
inline void write_c_string(char* dest, const std::string& text, std::size_t room = kStringRoom)
{
    if (!dest || room == 0)
        return;
    const std::size_t length = std::min(text.size(), room - 1);
    std::memcpy(dest, text.data(), length);
    dest[length] = '\0';
}

} // namespace vme

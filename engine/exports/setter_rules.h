// The rules every setter follows: the old value comes back, -1 or
// "Status_Return" only queries, a refused value changes nothing.
#pragma once

#include "exports/c_strings.h"
#include "services/file_names.h"

#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>

namespace vme {

// A numeric setting: the argument -1 queries; 8-bit settings keep the
// argument's low byte and are returned widened.
template <class Stored>
std::int16_t set_numeric(Stored& field, std::int16_t argument)
{
    static_assert(std::is_integral_v<Stored> && sizeof(Stored) <= 2);
    const auto old = static_cast<std::int16_t>(field);
    if (argument != -1)
        field = static_cast<Stored>(argument);
    return old;
}

// As set_numeric, but a value `valid` refuses is not stored.
template <class Stored, class Valid>
std::int16_t set_checked(Stored& field, std::int16_t argument, Valid valid)
{
    const auto old = static_cast<std::int16_t>(field);
    if (argument != -1 && valid(argument))
        field = static_cast<Stored>(argument);
    return old;
}

// A directory setting: taken when the directory exists. The check appends
// the trailing backslash, which goes back into the caller's string too.
inline const char* set_directory(std::string& field, char* argument,
    const std::function<bool(const std::string&)>& directory_exists)
{
    auto text = read_c_string(argument);
    if (!text || is_status_return(*text))
        return field.c_str();
    const bool exists = check_directory(*text, directory_exists);
    write_c_string(argument, *text);
    if (exists)
        field = *text;
    return field.c_str();
}

// A free text setting of at most 255 characters.
inline const char* set_text(std::string& field, const char* argument)
{
    auto text = read_c_string(argument);
    if (text && !is_status_return(*text))
        field = *text;
    return field.c_str();
}

} // namespace vme

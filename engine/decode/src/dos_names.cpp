// The decoder's name rules are the engine's own name check (VMEOKFILENAME).
#include <decode/dos_names.h>

#include "services/file_names.h"
#include <text/ascii.h>

namespace vme::decode {

bool is_dos_name_char(unsigned char c) { return vme::is_file_name_char(c); }

bool is_valid_base(std::string_view base) { return vme::is_valid_base_name(base); }

std::optional<std::string> checked_extension(std::string_view extension)
{
    std::string checked(extension);
    // The check is given a copy, and that copy is what the caller gets back.
    if (!vme::check_extension(checked))
        return std::nullopt;
    return checked;
}

bool is_valid_file_name(std::string_view name)
{
    // The last dot splits the name: "a.b.txt" gives the base "a.b" and the extension ".txt", dot
    // included. Without a dot the extension is empty and still has to pass the check.
    std::size_t dot = name.rfind('.');
    std::string_view base = dot == std::string_view::npos ? name : name.substr(0, dot);
    std::string_view extension = dot == std::string_view::npos ? std::string_view() : name.substr(dot);
    return is_valid_base(base) && checked_extension(extension).has_value();
}


} // namespace vme::decode

/*
 * Turns a proposed name into one of DOS 8.3 shape: it is split at the last dot, cut to length and
 * cleaned of characters DOS does not take, and the caller's fallback base steps in when the result
 * still fails the checks. The caller's `exists` test then drives a counter until a free name turns
 * up.
 */
#include <decode/dos_names.h>
#include <decode/output_naming.h>

namespace vme::decode {

std::string strip_name_quotes(std::string_view name)
{
    if (!name.empty() && name.front() == '"')
        name.remove_prefix(1);
    if (!name.empty() && name.back() == '"')
        name.remove_suffix(1);
    return std::string(name);
}

namespace {

    void make_dos_chars(std::string& text, std::size_t from)
    {
        for (std::size_t i = from; i < text.size(); ++i)
            if (!is_dos_name_char(static_cast<unsigned char>(text[i])))
                text[i] = '_';
    }

} // namespace

std::string auto_create_name(std::string_view name, std::string_view fallback_base, const NameExists& exists)
{
    std::size_t dot = name.rfind('.');
    // Four characters include the dot: "photo.jpeg" keeps ".jpe".
    std::string extension = dot == std::string_view::npos ? ".001" : std::string(name.substr(dot, 4));
    std::string base(name.substr(0, dot == std::string_view::npos ? name.size() : dot));
    if (base.size() > 8)
        base.resize(8);
    make_dos_chars(base, 0);
    make_dos_chars(extension, 1);
    if (!is_valid_base(base) || !checked_extension(extension)) {
        base = std::string(fallback_base);
        extension = ".dat";
    }
    std::string result = base + extension;
    if (exists) {
        for (unsigned n = 1; exists(result); ++n) {
            std::string number = std::to_string(n);
            // The number takes its room from the end of the base: "PICTURES" becomes "PICTURE1",
            // and from 10 on "PICTUR10".
            std::size_t keep = 8 > number.size() ? 8 - number.size() : 0;
            result = base.substr(0, keep) + number + extension;
        }
    }
    return result;
}

} // namespace vme::decode

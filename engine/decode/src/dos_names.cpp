#include <decode/dos_names.h>

namespace vme::decode {

bool is_dos_name_char(unsigned char c)
{
    return c == 0x21 || (c >= 0x23 && c <= 0x29) || c == 0x2D || (c >= 0x30 && c <= 0x39) || (c >= 0x40 && c <= 0x5A)
        || (c >= 0x5E && c <= 0x7B) || c == 0x7D || c == 0x7E;
}

bool is_valid_base(std::string_view base)
{
    if (base.empty() || base.size() > 8)
        return false;
    for (unsigned char c : base)
        if (!is_dos_name_char(c))
            return false;
    return true;
}

std::optional<std::string> checked_extension(std::string_view extension)
{
    if (extension.empty())
        return std::string();
    std::string_view body = extension.front() == '.' ? extension.substr(1) : extension;
    if (body.empty() || body.size() > 3)
        return std::nullopt;
    for (unsigned char c : body)
        if (!is_dos_name_char(c))
            return std::nullopt;
    std::string checked(1, '.');
    checked.append(body);
    return checked;
}

bool is_valid_file_name(std::string_view name)
{
    std::size_t dot = name.rfind('.');
    std::string_view base = dot == std::string_view::npos ? name : name.substr(0, dot);
    std::string_view extension = dot == std::string_view::npos ? std::string_view() : name.substr(dot);
    return is_valid_base(base) && checked_extension(extension).has_value();
}

std::string lower_ascii(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

} // namespace vme::decode

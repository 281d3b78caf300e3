/*
 * Turns header lines into a name and a part number, and these into part file names. The scan takes
 * both from a line as text; the text becomes a number when the file name is built. The same naming
 * is used in reverse to recognise part files left in the temporary directory, so a change to one
 * direction must be made in the other. The functions keep no state.
 */
#include <sorter/part_rules.h>

#include <sorter/text_cursor.h>

#include <text/ascii.h>

#include <charconv>
#include <cstdio>

namespace sorter {

namespace {

    constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }

} // namespace

// Reads the digits at the end of the field: "t 12" gives "12". A field that is empty or ends in
// something else counts as part "1". Of an overlong number the last kPartTextMax digits are kept.
std::string trailing_digits(std::string_view field)
{
    if (field.empty() || !is_digit(field.back()))
        return "1";
    std::size_t start = field.size();
    while (start > 0 && is_digit(field[start - 1]))
        --start;
    std::string_view digits = field.substr(start);
    if (digits.size() > kPartTextMax)
        digits = digits.substr(digits.size() - kPartTextMax);
    return std::string(digits);
}

// The whole text must be a number: "01" gives 1, while "", "3a", a negative or an overflowing
// value gives 0.
int part_number(std::string_view text)
{
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty() || value < 0)
        return 0;
    return value;
}

bool names_file_and_part(std::string_view line)
{
    return line.find('.') != std::string_view::npos && line.find('/') != std::string_view::npos;
}

// The name is built around the first dot, with at most eight characters before it and three after.
// The part comes from the four characters before the first slash: "part 12/20" yields "t 12" and
// so "12".
NameAndPart name_and_part_of_line(std::string_view line)
{
    NameAndPart found;
    const std::size_t dot = line.find('.');
    if (dot != std::string_view::npos) {
        std::size_t start = dot;
        while (start > 0 && dot - start < 8 && is_name_char(line[start - 1]))
            --start;
        std::size_t end = dot + 1;
        while (end < line.size() && end - dot - 1 < 3 && is_name_char(line[end]))
            ++end;
        found.name = std::string(line.substr(start, end - start));
    }
    const std::size_t slash = line.find('/');
    if (slash == std::string_view::npos)
        found.part = "1";
    else
        found.part = trailing_digits(slash < 4 ? line.substr(0, 4) : line.substr(slash - 4, 4));
    return found;
}

// "2/5" gives "2"; a token without a slash is used whole, and an empty one gives "1".
std::string part_of_section_token(std::string_view token)
{
    return trailing_digits(token.substr(0, token.find('/')));
}

// Index 1, part 2 and ".uue" give "td1002.uue", or "td1_.002" when the part number must be the
// extension. Three digits are a minimum: part 1000 keeps all four.
std::string part_file_name(std::string_view temp_directory, int index, std::string_view part_text, std::string_view extension,
    bool force_ext_sort)
{
    char name[64];
    if (force_ext_sort)
        std::snprintf(name, sizeof name, "td%d_.%.3d", index, part_number(part_text));
    else
        std::snprintf(name, sizeof name, "td%d%.3d", index, part_number(part_text));
    return std::string(temp_directory) + name + (force_ext_sort ? std::string() : std::string(extension));
}

bool is_part_file_of(std::string_view file_name, int index, std::string_view extension, bool force_ext_sort)
{
    std::string stem = "td" + std::to_string(index);
    if (force_ext_sort)
        stem += "_.";
    if (!text::starts_with_text(file_name, stem))
        return false;
    // With the stem and the extension taken off, the part number must be all that remains.
    std::string_view rest = file_name.substr(stem.size());
    if (!force_ext_sort) {
        if (!text::ends_with_text(rest, extension))
            return false;
        rest = rest.substr(0, rest.size() - extension.size());
    }
    if (rest.size() < 3 || rest.size() > kPartTextMax)
        return false;
    for (char c : rest)
        if (!is_digit(c))
            return false;
    // The naming gives each number one spelling: "0001" is not index 1's.
    return text::same_text(part_file_name("", index, rest, extension, force_ext_sort), file_name);
}

std::string file_name_of(std::string_view path)
{
    const std::size_t cut = path.find_last_of("\\/:");
    return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

// Includes the dot. The directory is cut off first, so "C:\a.b\file" has no extension.
std::string extension_of(std::string_view path)
{
    const std::string name = file_name_of(path);
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

// Keeps the closing separator, so a file name can be appended directly.
std::string directory_of(std::string_view path)
{
    const std::size_t cut = path.find_last_of("\\/:");
    return cut == std::string_view::npos ? std::string() : std::string(path.substr(0, cut + 1));
}

} // namespace sorter

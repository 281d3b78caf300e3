/*
 * Splits the name of one part into a base and a number, and builds the names under which the
 * following part may be found. next_part_candidates() adds one to the number that
 * split_part_number() found and has part_file_name() join the pieces again. To meet the DOS length
 * limits the base is shortened, never the number.
 */
#include <decode/dos_names.h>
#include <text/ascii.h>
#include <decode/part_sequence.h>

#include <charconv>

namespace vme::decode {

namespace {

    bool is_digit(char c) { return c >= '0' && c <= '9'; }

    struct NumberSplit {
        std::string base;
        std::uint32_t number { 1 };
        bool found { false };
    };

    // The trailing digits of text; leading zeros stay with the base.
    NumberSplit split_trailing_number(std::string_view text)
    {
        NumberSplit split;
        std::size_t run = text.size();
        while (run > 0 && is_digit(text[run - 1]))
            --run;
        if (run == text.size()) {
            split.base = std::string(text);
            return split;
        }
        split.found = true;
        // "part007" gives the base "part00" and the number 7, so joining the base with 8 yields
        // "part008" without any padding.
        std::size_t first = run;
        while (first < text.size() && text[first] == '0')
            ++first;
        split.base = std::string(text.substr(0, first));
        std::string_view digits = text.substr(first);
        std::uint32_t value = 0;
        auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        // Digits that are all zeros leave nothing to parse, and a value above 32 bits fails to
        // parse. Both count as number 1, with `found` still true.
        split.number = ec == std::errc() && ptr == digits.data() + digits.size() && !digits.empty() ? value : 1;
        return split;
    }

} // namespace

PartName split_part_number(std::string_view name, std::string_view extension, bool sort_by_extension)
{
    PartName part;
    NumberSplit in_name = split_trailing_number(name);
    if (in_name.found && !sort_by_extension) {
        part.base = std::move(in_name.base);
        part.number = in_name.number;
        part.has_number = true;
        return part;
    }
    NumberSplit in_ext = split_trailing_number(extension);
    // The base covers name and extension together here: "film" with ".r01" gives "film.r0" and 1.
    part.base = std::string(name) + (in_ext.found ? in_ext.base : std::string(extension));
    part.number = in_ext.found ? in_ext.number : 1;
    part.in_extension = true;
    part.has_number = in_ext.found;
    return part;
}

std::string part_file_name(std::string base, std::uint32_t number, bool in_extension, std::string_view extension)
{
    base = text::to_lower(base);
    std::string digits = std::to_string(number);
    if (in_extension) {
        // The whole at most 12 characters, the extension at most 3.
        for (;;) {
            // Both lengths are measured again after each cut. "film.r" with 100 would have a
            // four-character extension, so the "r" goes and "film.100" is returned.
            std::string name = base + digits;
            std::size_t dot = name.rfind('.');
            std::size_t ext_len = dot == std::string::npos ? 0 : name.size() - dot - 1;
            if ((name.size() <= 12 && ext_len <= 3) || base.empty())
                return name;
            if (base.back() == '.' || (dot != std::string::npos && dot >= base.size()))
                return name; // only the number is left to cut
            base.pop_back();
        }
    }
    // "pictures" with 12 becomes "pictur12"; a number of more than 8 digits leaves the base empty.
    while (base.size() + digits.size() > 8 && !base.empty())
        base.pop_back();
    return base + digits + text::to_lower(extension);
}

std::vector<NextPartCandidate> next_part_candidates(const PartName& part, std::string_view extension)
{
    std::vector<NextPartCandidate> candidates;
    std::uint32_t next = part.number + 1;
    candidates.push_back({ part_file_name(part.base, next, part.in_extension, extension), part.base });
    // When the number gains a digit, a zero kept in the base may have to go. After "part009" the
    // first candidate is "part0010" and this one is "part010".
    if (part.base.size() > 1 && is_digit(part.base.back())) {
        std::string shorter = part.base.substr(0, part.base.size() - 1);
        candidates.push_back({ part_file_name(shorter, next, part.in_extension, extension), shorter });
    }
    return candidates;
}

} // namespace vme::decode

/*
 * Works out the names of output files from the code type, the part number and the naming scheme.
 * These are pure string computations: whether a name is already taken is not looked at here.
 */
#include "encode/part_names.h"

#include <text/ascii.h>

#include <algorithm>
#include <cstdio>

namespace vme::encode {

namespace {

int decimal_digits(std::uint32_t value)
{
    int digits = 1;
    while (value >= 10) {
        value /= 10;
        ++digits;
    }
    return digits;
}

} // namespace

// A configured extension other than "default" is used in lower case; otherwise the code type
// decides.
std::string output_extension(std::string_view configured, std::uint16_t code_type)
{
    const std::string ext = text::to_lower(configured);
    if (ext != "default")
        return ext;
    switch (code_type) {
    case 1:
        return ".xxe";
    case 2:
        return ".usr";
    default:
        return ".uue";
    }
}

std::string part_file_name(const PartNameRequest& request)
{
    switch (request.naming) {
    case PartNaming::Single:
        return request.base_name + request.extension;
    case PartNaming::Embl:
        return request.base_name + request.embl_extension;
    case PartNaming::NumberInExtension: {
        char ext[16];
        // Part 7 gives ".007"; the three digits are a minimum, so part 1000 gives ".1000".
        std::snprintf(ext, sizeof ext, ".%.3u", static_cast<unsigned>(request.part));
        return request.base_name + ext;
    }
    case PartNaming::NumberInName: {
        const int digits = decimal_digits(request.total);
        // Shortens the base so that name and number fit in 8 characters. Part 7 of 120 with base
        // "holidays" keeps 5 letters and gives "holid007".
        const std::size_t keep = std::min<std::size_t>(static_cast<std::size_t>(std::max(8 - digits, 0)), request.base_name.size());
        char number[16];
        std::snprintf(number, sizeof number, "%.*u", digits, static_cast<unsigned>(request.part));
        return request.base_name.substr(0, keep) + number + request.extension;
    }
    }
    return request.base_name + request.extension;
}

std::string EmblLetters::extension() const
{
    // The letters count from 1, so 1 and 2 give ".uab".
    return std::string(".u") + static_cast<char>('a' + m_first - 1) + static_cast<char>('a' + m_second - 1);
}

void EmblLetters::advance()
{
    // After ".uaz" comes ".uba".
    if (++m_second > 26) {
        m_second = 1;
        ++m_first;
    }
}

} // namespace vme::encode

/*
 * Builds the trailer line that carries a sum and a size, and gets the sum back as text by taking
 * blank-separated words off the front of a line.
 */
#include "codecs/uu.h"

namespace codecs::uu {

namespace {

std::string_view NextWord(std::string_view& rest)
{
    std::size_t start = rest.find_first_not_of(" \t");
    if (start == std::string_view::npos) {
        rest = {};
        return {};
    }
    rest.remove_prefix(start);
    std::size_t end = rest.find_first_of(" \t\r\n\x1a");
    std::string_view word = rest.substr(0, end);
    rest.remove_prefix(word.size());
    return word;
}

}   // namespace

std::string SumLine(std::uint16_t sum, std::uint64_t size)
{
    return "sum -r/size " + std::to_string(sum) + "/" + std::to_string(size);
}

std::optional<std::string> ListedSum(std::string_view line)
{
    if (NextWord(line) != "sum")
        return std::nullopt;
    NextWord(line);
    std::string_view word = NextWord(line);
    // Without a slash find gives npos and the whole word is kept; a line holding just "sum" gives
    // an empty string, not nullopt.
    return std::string(word.substr(0, word.find('/')));
}

}   // namespace codecs::uu

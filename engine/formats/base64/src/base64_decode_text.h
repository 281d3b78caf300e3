// Small text helpers of the Base64 decoder's header and section readers.
#pragma once

#include <codecs/base64.h>
#include <decode/decode_host.h>
#include <decode/text_reader.h>
#include <mime/message_headers.h>

#include <text/ascii.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>
#include <string_view>

namespace vme::base64::detail {

// is_code accepts 0 to 64, so kPad counts as a code character while kBlank, one above it, and the
// two negative values do not.
inline constexpr std::int8_t kIllegal = -1;
inline constexpr std::int8_t kLineBreak = -2;
inline constexpr std::int8_t kPad = 64;
inline constexpr std::int8_t kBlank = 65;

inline std::string first_word_of(std::string_view text)
{
    std::string rest(text);
    return decode::take_word(rest, 255);
}

struct SectionWords {
    std::uint32_t number { 0 };
    std::uint32_t total { 0 };
    std::string id;
};

// The rest of a "section" line: "n/m", a word ("file"), the id.
inline SectionWords section_words(std::string rest)
{
    SectionWords words;
    const std::string count = decode::take_word(rest, 255);
    // "2/5" gives number 2 and total 5. Without a slash, find returns npos, substr takes the whole
    // word as the number, and total stays 0, which section_line later raises to 1.
    const auto slash = count.find('/');
    words.number = mime::read_part_number(std::string_view(count).substr(0, slash));
    if (slash != std::string::npos)
        words.total = mime::read_part_number(std::string_view(count).substr(slash + 1));
    // The word between the count and the id is read only to move past it.
    decode::take_word(rest, 255);
    words.id = decode::take_word(rest, 255);
    return words;
}

// An empty word has no character to fail on and gives false.
inline bool outside_alphabet(std::string_view word)
{
    return std::any_of(word.begin(), word.end(), [](char c) { return codecs::base64::ValueOf(c) < 0; });
}

} // namespace vme::base64::detail

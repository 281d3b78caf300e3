// The shareable block that carries one sort question from TANDREL to the
// main program and its answer back (WM_SORTQUESTION): the header line, the
// answered name, the answered part or ignore length, each a length-prefixed
// string of at most 255 characters, and a 16-bit result.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace sorter {

inline constexpr std::uint32_t kQuestionBlockSize = 770;

enum class QuestionField : std::size_t {
    Line = 0,
    Name = 256,
    Part = 512,
};
inline constexpr std::size_t kResultOffset = 768;

enum class QuestionResult : std::uint16_t {
    NameAndPart = 1,
    Cancelled = 2,
    Ignore = 5,
};

inline void write_field(std::uint8_t* block, QuestionField field, std::string_view value)
{
    const std::size_t length = value.size() > 255 ? 255 : value.size();
    std::uint8_t* at = block + static_cast<std::size_t>(field);
    at[0] = static_cast<std::uint8_t>(length);
    std::memcpy(at + 1, value.data(), length);
}

inline std::string read_field(const std::uint8_t* block, QuestionField field)
{
    const std::uint8_t* at = block + static_cast<std::size_t>(field);
    return std::string(reinterpret_cast<const char*>(at + 1), at[0]);
}

inline void write_result(std::uint8_t* block, std::uint16_t result)
{
    block[kResultOffset] = static_cast<std::uint8_t>(result & 0xFF);
    block[kResultOffset + 1] = static_cast<std::uint8_t>(result >> 8);
}

inline std::uint16_t read_result(const std::uint8_t* block)
{
    return static_cast<std::uint16_t>(block[kResultOffset] | (block[kResultOffset + 1] << 8));
}

} // namespace sorter

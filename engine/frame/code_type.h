// The 16-bit code of a format: what a job list node, an encode request and
// a decode request carry. 0-6 name a format; 7 and 8 ask the decoder to
// detect the format (Auto-1: the first marker found, Auto-2: every format).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace vme {

enum class CodeType : std::uint16_t {
    Uue = 0,
    Xxe = 1,
    User = 2,
    Base64 = 3,
    BinHex = 4,
    Btoa = 5,
    Boo = 6,
    Auto1 = 7,
    Auto2 = 8,
};

// The formats (no detection modes) in code order, which is also the order
// the decode passes of one job run in.
inline constexpr std::array<CodeType, 7> kFormatCodeTypes {
    CodeType::Uue, CodeType::Xxe, CodeType::User, CodeType::Base64, CodeType::BinHex, CodeType::Btoa, CodeType::Boo,
};

constexpr int code_number(CodeType type) { return static_cast<int>(type); }

// The code type of a stored or passed number; none for numbers outside 0-8.
constexpr std::optional<CodeType> code_type_of(int number)
{
    if (number < 0 || number > code_number(CodeType::Auto2))
        return std::nullopt;
    return static_cast<CodeType>(number);
}

constexpr bool is_detection_mode(CodeType type) { return type == CodeType::Auto1 || type == CodeType::Auto2; }

// The table-driven line formats that share the UU pass.
constexpr bool is_uu_family(CodeType type)
{
    return type == CodeType::Uue || type == CodeType::Xxe || type == CodeType::User;
}

// The name a report and the decode log give the format.
constexpr std::string_view code_type_name(CodeType type)
{
    switch (type) {
    case CodeType::Uue: return "UUE";
    case CodeType::Xxe: return "XXE";
    case CodeType::User: return "User Defined";
    case CodeType::Base64: return "BASE64";
    case CodeType::BinHex: return "BINHEX";
    case CodeType::Btoa: return "BTOA";
    case CodeType::Boo: return "BOO";
    case CodeType::Auto1: return "Auto-1";
    case CodeType::Auto2: return "Auto-2";
    }
    return {};
}

} // namespace vme

/*
 * Builds the code tables and the reverse lookups that let decoding translate a character by one
 * array access. User texts pass CheckUserTable before the private constructor, which itself checks
 * nothing and reads 64 characters. FromSetting first splits its text into characters and pad, then
 * goes through User.
 */
#include "codecs/uu.h"

namespace codecs::uu {

namespace {

constexpr std::string_view kXxCharacters = "+-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

constexpr bool IsPrintable(char c) { return c >= 32 && c <= 126; }

std::string UuCharacters()
{
    std::string characters;
    for (char c = ' '; c <= '_'; ++c)
        characters += c;
    return characters;
}

}   // namespace

TableCheck CheckUserTable(std::string_view characters, char pad)
{
    // The position is where the length goes wrong: 10 for a text of 10 characters, 64 for one of
    // 70.
    if (characters.size() != kCodeCount)
        return { TableError::WrongLength, characters.size() < kCodeCount ? characters.size() : kCodeCount };
    std::array<bool, 256> seen {};
    for (std::size_t i = 0; i < characters.size(); ++i) {
        char c = characters[i];
        if (!IsPrintable(c))
            return { TableError::NotPrintable, i };
        auto& mark = seen[static_cast<unsigned char>(c)];
        if (mark)
            return { TableError::Duplicate, i };
        mark = true;
    }
    if (!IsPrintable(pad))
        return { TableError::PadNotPrintable, kCodeCount };
    return {};
}

CodeTable::CodeTable(std::string_view characters, char pad)
    : m_pad(pad)
{
    m_values.fill(kNotInTable);
    // The pad goes in first so that a code character equal to it overwrites the entry: "+" in the
    // Xx table ends as 0, while "`" in the Uu table stays 64.
    m_values[static_cast<unsigned char>(pad)] = kPadValue;
    for (std::size_t i = 0; i < kCodeCount; ++i) {
        m_characters[i] = characters[i];
        m_values[static_cast<unsigned char>(characters[i])] = static_cast<std::int8_t>(i);
    }
    for (std::size_t c = 0; c < 256; ++c) {
        bool bad = m_values[c] == kNotInTable;
        // Masking turns the pad's 64 into 0.
        m_data_values[c] = bad ? kBadData : static_cast<std::uint8_t>(m_values[c] & 63);
        // Places 0..3 shift by 18, 12, 6 and 0, so the four parts can simply be ORed. Uu "A" (33)
        // at place 1 gives 33 << 12 = 135168. The bad mark is bit 31, above the 24 data bits, so
        // it survives the OR.
        for (unsigned place = 0; place < 4; ++place)
            m_group_parts[place][c] = bad ? kBadGroup : std::uint32_t { m_data_values[c] } << (18 - 6 * place);
    }
}

CodeTable CodeTable::Uu() { return CodeTable(UuCharacters(), '`'); }

CodeTable CodeTable::Xx() { return CodeTable(kXxCharacters, '+'); }

std::optional<CodeTable> CodeTable::User(std::string_view characters, char pad)
{
    if (!CheckUserTable(characters, pad).ok())
        return std::nullopt;
    return CodeTable(characters, pad);
}

std::optional<CodeTable> CodeTable::FromSetting(std::string_view text)
{
    if (text.size() > kCodeCount + 1)
        text = text.substr(0, kCodeCount + 1);
    if (text.size() == kCodeCount + 1)
        return User(text.substr(0, kCodeCount), text.back());
    // front() below needs at least one character.
    if (text.empty())
        return std::nullopt;
    // Only a text of exactly 64 characters can pass here; User refuses shorter ones.
    return User(text, text.front());
}

std::string_view LineEndText(LineEnd end)
{
    switch (end) {
    case LineEnd::CrLf:
        return "\r\n";
    case LineEnd::Cr:
        return "\r";
    case LineEnd::Lf:
        break;
    }
    return "\n";
}

}   // namespace codecs::uu

#include "codecs/uu.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define CODECS_UU_PERMUTE64 1
#endif

namespace codecs::uu {

namespace {

constexpr bool IsLineBreak(char c) { return c == '\r' || c == '\n' || c == '\x1a'; }

std::string_view CutAtLineBreak(std::string_view line)
{
    auto end = std::find_if(line.begin(), line.end(), IsLineBreak);
    return line.substr(0, static_cast<std::size_t>(end - line.begin()));
}

void PutGroup(std::uint8_t* out, unsigned v0, unsigned v1, unsigned v2, unsigned v3)
{
    std::uint32_t n = (v0 << 18) | (v1 << 12) | (v2 << 6) | v3;
    out[0] = static_cast<std::uint8_t>(n >> 16);
    out[1] = static_cast<std::uint8_t>(n >> 8);
    out[2] = static_cast<std::uint8_t>(n);
}

std::uint32_t CodeSum(std::string_view text)
{
    std::uint32_t sum = 0;
    for (char c : text)
        sum += static_cast<unsigned char>(c);
    return sum;
}

int TildeValue(TildeCounter& tilde)
{
    int value = tilde.value < 0 || tilde.value >= kPadValue ? 0 : tilde.value;
    tilde.value = tilde.value + 1 > kPadValue + 1 || tilde.value < 0 ? 0 : tilde.value + 1;
    return value;
}

#ifdef CODECS_UU_PERMUTE64

constexpr std::size_t kPermuteGroups = 16;

bool HavePermute64()
{
    static const bool have = __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512bw");
    return have;
}

// Output byte j of a 16-group step is byte 2 - j % 3 of the 24-bit group
// j / 3 as its 32-bit lane holds it.
constexpr std::array<std::uint8_t, 64> kGroupBytes = [] {
    std::array<std::uint8_t, 64> order {};
    for (std::size_t j = 0; j < 48; ++j)
        order[j] = static_cast<std::uint8_t>(j / 3 * 4 + 2 - j % 3);
    return order;
}();

// Up to 16 groups in one step of 64-byte vectors: the characters looked up
// in the first 128 data values (the top bit of a character or of its value
// marks it bad), the four 6-bit values of each group joined by two
// multiply-adds, the 3 bytes of each group gathered in order. Reads and
// writes only the groups' characters and bytes. False, writing nothing,
// when a character is not a code character.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) bool DecodeGroupsPermute64(
    const std::uint8_t* values, const char* text, std::size_t groups, std::uint8_t* out)
{
    const std::size_t chars = groups * 4;
    const __mmask64 in_mask = chars == 64 ? ~__mmask64 { 0 } : (__mmask64 { 1 } << chars) - 1;
    const __m512i in = _mm512_maskz_loadu_epi8(in_mask, text);
    const __m512i low = _mm512_loadu_si512(values);
    const __m512i high = _mm512_loadu_si512(values + 64);
    const __m512i v = _mm512_permutex2var_epi8(low, in, high);
    if ((_mm512_movepi8_mask(_mm512_or_si512(in, v)) & in_mask) != 0)
        return false;
    const __m512i pairs = _mm512_maddubs_epi16(v, _mm512_set1_epi32(0x01400140));
    const __m512i lanes = _mm512_madd_epi16(pairs, _mm512_set1_epi32(0x00011000));
    const __m512i bytes = _mm512_maskz_permutexvar_epi8(~__mmask64 { 0 }, _mm512_loadu_si512(kGroupBytes.data()), lanes);
    _mm512_mask_storeu_epi8(out, (__mmask64 { 1 } << (groups * 3)) - 1, bytes);
    return true;
}

#endif

}   // namespace

// Whole lines of up to 16 groups in one vector step where the processor
// has 64-byte byte permutes; else, or from a bad group on, two groups a
// round, stored as one 8-byte word.
std::size_t DecodeGroups(const CodeTable& table, const char* text, std::size_t groups, std::uint8_t* out)
{
#ifdef CODECS_UU_PERMUTE64
    if (groups > 0 && groups <= kPermuteGroups && HavePermute64()
        && DecodeGroupsPermute64(table.data_values(), text, groups, out))
        return groups;
#endif
    auto group = [&](const char* at) {
        return table.group_part(0, at[0]) | table.group_part(1, at[1]) | table.group_part(2, at[2]) | table.group_part(3, at[3]);
    };
    std::size_t g = 0;
    // Two groups are stored as one 8-byte word: keep a third group of room.
    for (; g + 3 <= groups; g += 2, text += 8, out += 6) {
        std::uint32_t a = group(text);
        std::uint32_t b = group(text + 4);
        if (((a | b) & CodeTable::kBadGroup) != 0)
            break;
        std::uint64_t word = (std::uint64_t { a } << 40) | (std::uint64_t { b } << 16);
        if constexpr (std::endian::native == std::endian::little)
            word = __builtin_bswap64(word);
        std::memcpy(out, &word, 8);
    }
    for (; g < groups; ++g, text += 4, out += 3) {
        std::uint32_t a = group(text);
        if ((a & CodeTable::kBadGroup) != 0)
            break;
        out[0] = static_cast<std::uint8_t>(a >> 16);
        out[1] = static_cast<std::uint8_t>(a >> 8);
        out[2] = static_cast<std::uint8_t>(a);
    }
    return g;
}

LineStart ClassifyLine(const CodeTable& table, std::string_view line, unsigned bytes_per_line)
{
    if (line.empty() || IsLineBreak(line.front()))
        return { LineKind::Zero, 0 };
    int value = table.value_of(line.front());
    if (value == kNotInTable)
        return { LineKind::NotInTable, 0 };
    if (value == 0 || value == kPadValue)
        return { LineKind::Zero, 0 };
    if (static_cast<unsigned>(value) == bytes_per_line)
        return { LineKind::Full, value };
    return { LineKind::Short, value };
}

LineDecode DecodeLine(const CodeTable& table, std::string_view line, int length, Continuation continuation,
    std::span<std::uint8_t> output, TildeCounter& tilde)
{
    LineDecode result;
    const std::size_t groups = DecodeCapacity(length) / 3;
    const std::size_t need = groups * 4;
    if (output.size() < groups * 3) {
        result.status = DataStatus::NoRoom;
        return result;
    }

    // Intact data needs no search for a line break: none is a code character.
    std::size_t available = line.empty() ? 0 : std::min(need, line.size() - 1);
    std::size_t done = DecodeGroups(table, line.data() + 1, available / 4, output.data());
    // The line up to a CR, LF or Ctrl-Z; behind intact data usually nothing
    // follows, or a checksum character or an EMBL letter.
    std::string_view text = done < groups || groups == 0
        ? CutAtLineBreak(line)
        : line.substr(0, 1 + need + CutAtLineBreak(line.substr(1 + need)).size());
    std::string_view data = text.empty() ? text : text.substr(1);
    result.line_sum = CodeSum(data.substr(0, done * 4));

    std::uint8_t* out = output.data() + done * 3;
    for (std::size_t i = done * 4; i < need; i += 4, out += 3) {
        unsigned v[4] = {};
        for (std::size_t k = 0; k < 4; ++k) {
            std::size_t at = i + k;
            if (at >= data.size()) {
                // Missing characters at a line end count as 0; at the end of
                // the input the line is cut off.
                if (continuation == Continuation::InputEnds && line.size() == text.size()) {
                    result.status = DataStatus::InputEnded;
                    result.bad_position = text.size();
                    break;
                }
                continue;
            }
            char c = data[at];
            result.line_sum += static_cast<unsigned char>(c);
            int value = table.value_of(c);
            if (value == kPadValue) {
                value = 0;
            } else if (value == kNotInTable) {
                if (c != '~') {
                    result.status = DataStatus::BadCharacter;
                    result.bad_position = 1 + at;
                    break;
                }
                value = TildeValue(tilde);
                ++result.tildes;
            }
            v[k] = static_cast<unsigned>(value);
        }
        if (result.status != DataStatus::Complete)
            break;
        PutGroup(out, v[0], v[1], v[2], v[3]);
    }

    const std::size_t present = std::min(need, data.size());
    result.data_chars = present;
    result.data_end = (text.empty() ? 0 : 1) + present;
    if (result.status != DataStatus::Complete) {
        result.data_chars = result.bad_position > 0 ? std::min(present, result.bad_position - 1) : 0;
        return result;
    }
    result.bytes = length > 0 ? static_cast<std::size_t>(length) : 0;
    if (result.data_end < text.size())
        result.behind_data = text[result.data_end];
    result.line_count = present + (text.size() - result.data_end) + (continuation == Continuation::LineEndFollows ? 1 : 0);
    return result;
}

LengthVerdict JudgeLineLength(const LineDecode& decoded, unsigned chars_per_line, bool full_line)
{
    if (decoded.line_count > chars_per_line + 1)
        return LengthVerdict::TooLong;
    if (full_line && decoded.line_count < chars_per_line)
        return LengthVerdict::TooShort;
    return LengthVerdict::Correct;
}

bool LineChecksumMatches(const LineDecode& decoded, char embl_letter)
{
    unsigned s = decoded.line_sum % 64;
    if (s == 0)
        return true;
    if (!decoded.behind_data)
        return false;
    char c = *decoded.behind_data;
    return c == LineChecksumCharacter(s) || (embl_letter != 0 && c == embl_letter);
}

}   // namespace codecs::uu

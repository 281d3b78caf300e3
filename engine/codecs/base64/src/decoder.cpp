#include "codecs/base64.h"
#include "tables.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace codecs::base64 {

namespace {

using namespace detail;

constexpr bool IsWhitespace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\x1a'; }

enum class Verdict { No, Yes, NeedMore };

constexpr char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

// Whether the line at text[0] ends a MIME body. Without enough text to tell,
// NeedMore while more follows; at the end of the input the text is what it is.
Verdict IsBodyEndLine(std::string_view text, Input input)
{
    const bool more = input == Input::MoreFollows;
    auto prefix = [&](std::string_view word, bool any_case) {
        for (std::size_t k = 0; k < word.size(); ++k) {
            if (k == text.size())
                return more ? Verdict::NeedMore : Verdict::No;
            if ((any_case ? Upper(text[k]) : text[k]) != word[k])
                return Verdict::No;
        }
        return Verdict::Yes;
    };
    switch (text.front()) {
    case '-':
        return prefix("--", false);
    case 'C':
    case 'c':
        return prefix("CONTENT", true);
    case 's': {
        Verdict word = prefix("section", false);
        if (word != Verdict::Yes)
            return word;
        if (text.size() == 7)
            return more ? Verdict::NeedMore : Verdict::Yes;
        return IsWhitespace(text[7]) ? Verdict::Yes : Verdict::No;
    }
    default:
        return Verdict::No;
    }
}

void PutBytes(std::uint8_t* out, std::uint32_t group, std::size_t count)
{
    out[0] = static_cast<std::uint8_t>(group >> 16);
    if (count > 1)
        out[1] = static_cast<std::uint8_t>(group >> 8);
    if (count > 2)
        out[2] = static_cast<std::uint8_t>(group);
}

std::uint32_t Group(const std::array<int, 4>& v)
{
    auto part = [&](std::size_t k) { return static_cast<std::uint32_t>(v[k] & 63); };
    return (part(0) << 18) | (part(1) << 12) | (part(2) << 6) | part(3);
}

// Bytes a group of count values gives, the pad counting as an end.
std::size_t GroupBytes(const std::array<int, 4>& v, unsigned count)
{
    unsigned present = 0;
    while (present < count && v[present] != 64)
        ++present;
    return present < 2 ? 0 : present - 1;
}

// Writes 8 bytes, of which the first 6 are the two groups.
void StoreTwoGroups(std::uint8_t* out, std::uint32_t a, std::uint32_t b)
{
    std::uint64_t word = (std::uint64_t { a } << 40) | (std::uint64_t { b } << 16);
    if constexpr (std::endian::native == std::endian::little)
        word = __builtin_bswap64(word);
    std::memcpy(out, &word, 8);
}

int SlowValue(char c)
{
    if (c == kPad)
        return 64;
    std::uint32_t place = kPlace3[static_cast<unsigned char>(c)];
    return place == kNotAlphabet ? -1 : static_cast<int>(place);
}

std::uint32_t PlainGroup(const char* s)
{
    return kPlace0[static_cast<unsigned char>(s[0])] | kPlace1[static_cast<unsigned char>(s[1])]
        | kPlace2[static_cast<unsigned char>(s[2])] | kPlace3[static_cast<unsigned char>(s[3])];
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define VME_BASE64_AVX2 1

// Eight groups in the vector unit of processors that have AVX2: each
// character's value comes from tables indexed by its two halves, and a
// character outside the alphabet shows in the same look-ups. False (nothing
// written) when one of the 32 characters is not of the alphabet.
__attribute__((target("avx2"))) inline bool DecodeEightGroups(const char* s, std::uint8_t* out)
{
    // For each low half, the high halves (as the bits of high_class) with
    // which it is no alphabet character.
    const __m256i low_bad = _mm256_setr_epi8(0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x13, 0x1A, 0x1B, 0x1B,
        0x1B, 0x1A, 0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x13, 0x1A, 0x1B, 0x1B, 0x1B, 0x1A);
    // High half 2 ("+/"), 3 (digits), 4 and 6 (from "A", "a"), 5 and 7
    // (up to "Z", "z"); any other is never of the alphabet.
    const __m256i high_class = _mm256_setr_epi8(0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10,
        0x10, 0x10, 0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10);
    // Added to a character to give its value, by its high half; "/" one
    // place below "+" to tell the two apart.
    const __m256i shift = _mm256_setr_epi8(0, 16, 19, 4, -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0, 0, 16, 19, 4, -65, -65, -71, -71,
        0, 0, 0, 0, 0, 0, 0, 0);
    const __m256i halves = _mm256_set1_epi8(0x0F);
    // Four 6-bit values -> one 24-bit group, high byte first.
    const __m256i pairs = _mm256_set1_epi32(0x01400140);
    const __m256i quads = _mm256_set1_epi32(0x00011000);
    const __m256i order = _mm256_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1, 2, 1, 0, 6, 5, 4, 10, 9, 8, 14,
        13, 12, -1, -1, -1, -1);
    const __m256i close_up = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 7, 7);

    const __m256i text = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
    const __m256i high = _mm256_and_si256(_mm256_srli_epi32(text, 4), halves);
    const __m256i low = _mm256_and_si256(text, halves);
    if (!_mm256_testz_si256(_mm256_shuffle_epi8(low_bad, low), _mm256_shuffle_epi8(high_class, high)))
        return false;
    const __m256i add = _mm256_shuffle_epi8(shift, _mm256_add_epi8(_mm256_cmpeq_epi8(text, _mm256_set1_epi8('/')), high));
    const __m256i values = _mm256_add_epi8(text, add);
    const __m256i merged = _mm256_madd_epi16(_mm256_maddubs_epi16(values, pairs), quads);
    const __m256i bytes = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(merged, order), close_up);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(bytes));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 16), _mm256_extracti128_si256(bytes, 1));
    return true;
}

// At least eight groups, eight a round; returns the groups decoded, the
// rest is left to the caller.
__attribute__((target("avx2"))) std::size_t DecodeGroupsAvx2(const char* s, std::size_t groups, std::uint8_t* out)
{
    std::size_t g = 0;
    while (groups - g >= 8 && DecodeEightGroups(s + g * 4, out + g * 3))
        g += 8;
    // The last groups as the last eight, again over some already written.
    if (g < groups && groups - g < 8 && DecodeEightGroups(s + (groups - 8) * 4, out + (groups - 8) * 3))
        g = groups;
    return g;
}
#endif

}   // namespace

int ValueOf(char c) { return SlowValue(c); }

std::size_t DecodeGroups(std::string_view text, std::span<std::uint8_t> output)
{
    const char* s = text.data();
    std::uint8_t* out = output.data();
    const std::size_t groups = std::min(text.size() / 4, output.size() / 3);
    std::size_t g = 0;
#ifdef VME_BASE64_AVX2
    if (groups >= 8 && __builtin_cpu_supports("avx2")) {
        g = DecodeGroupsAvx2(s, groups, out);
        s += g * 4;
        out += g * 3;
    }
#endif
    // Four groups a round, stored as two 8-byte words: 2 bytes of room beyond.
    while (groups - g >= 4 && output.size() - g * 3 >= 14) {
        const std::uint32_t g0 = PlainGroup(s);
        const std::uint32_t g1 = PlainGroup(s + 4);
        const std::uint32_t g2 = PlainGroup(s + 8);
        const std::uint32_t g3 = PlainGroup(s + 12);
        if (((g0 | g1 | g2 | g3) & kNotAlphabet) != 0)
            break;
        StoreTwoGroups(out, g0, g1);
        StoreTwoGroups(out + 6, g2, g3);
        s += 16;
        out += 12;
        g += 4;
    }
    for (; g < groups; ++g) {
        const std::uint32_t v = PlainGroup(s);
        if ((v & kNotAlphabet) != 0)
            break;
        PutBytes(out, v, 3);
        s += 4;
        out += 3;
    }
    return g;
}

DecodeProgress Decoder::decode(std::string_view text, std::span<std::uint8_t> output, Input input)
{
    DecodeProgress progress;
    std::size_t i = 0;
    std::size_t o = 0;
    const std::size_t n = text.size();
    const char* s = text.data();
    std::uint8_t* out = output.data();

    // The data ended: the values of a group in progress still give their bytes.
    auto data_ended = [&](DecodeStop stop) {
        progress.premature = m_count > 0;
        std::size_t bytes = GroupBytes(m_values, m_count);
        if (bytes > 0)
            PutBytes(out + o, Group(m_values), bytes);
        o += bytes;
        m_count = 0;
        progress.stop = stop;
        progress.consumed = i;
        progress.produced = o;
        return progress;
    };

    // A group begun in an earlier chunk is written into this output.
    if (m_count > 0 && output.size() < 3) {
        progress.stop = DecodeStop::OutputFull;
        return progress;
    }
    for (;;) {
        if (m_count == 0) {
            if (output.size() - o < 3) {
                progress.stop = DecodeStop::OutputFull;
                break;
            }
            if (!m_line_start) {
                // Unbroken runs of alphabet characters.
                const std::size_t groups = DecodeGroups(text.substr(i), output.subspan(o));
                i += groups * 4;
                o += groups * 3;
                if (output.size() - o < 3)
                    continue;
            }
        }
        if (i == n) {
            if (input == Input::Ends)
                return data_ended(DecodeStop::InputEnded);
            progress.stop = DecodeStop::NeedInput;
            break;
        }
        char c = s[i];
        if (IsWhitespace(c)) {
            if (c == '\n' || c == '\r')
                m_line_start = m_body_ends == BodyEnds::AtMimeMarkers;
            ++i;
            continue;
        }
        if (m_line_start) {
            Verdict verdict = IsBodyEndLine(text.substr(i), input);
            if (verdict == Verdict::NeedMore) {
                progress.stop = DecodeStop::NeedInput;
                break;
            }
            if (verdict == Verdict::Yes)
                return data_ended(DecodeStop::BodyEnd);
            m_line_start = false;
            continue;   // the line is data: back to the unbroken runs
        }
        int value = SlowValue(c);
        if (value < 0) {
            m_count = 0;
            progress.stop = DecodeStop::IllegalCharacter;
            progress.illegal_offset = i;
            break;
        }
        m_values[m_count++] = value;
        ++i;
        if (m_count < 4)
            continue;
        std::size_t bytes = GroupBytes(m_values, 4);
        if (bytes > 0)
            PutBytes(out + o, Group(m_values), bytes);
        o += bytes;
        m_count = 0;
        if (bytes < 3) {
            progress.stop = DecodeStop::Padded;
            break;
        }
    }
    progress.consumed = i;
    progress.produced = o;
    return progress;
}

DecodeResult DecodeText(std::string_view text, BodyEnds body_ends)
{
    DecodeResult result;
    result.bytes.resize(text.size() / 4 * 3 + 3);
    Decoder decoder(body_ends);
    DecodeProgress progress = decoder.decode(text, result.bytes, Input::Ends);
    result.bytes.resize(progress.produced);
    result.stop = progress.stop;
    result.illegal_offset = progress.illegal_offset;
    result.premature = progress.premature;
    return result;
}

}   // namespace codecs::base64

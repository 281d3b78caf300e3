#include "codecs/base64.h"
#include "tables.h"

#include <bit>
#include <cstring>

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

}   // namespace

int ValueOf(char c) { return SlowValue(c); }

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
                // Unbroken runs of alphabet characters, four groups a round,
                // stored as two 8-byte words: keep 2 bytes of room beyond.
                while (n - i >= 16 && output.size() - o >= 14) {
                    std::uint32_t g0 = PlainGroup(s + i);
                    std::uint32_t g1 = PlainGroup(s + i + 4);
                    std::uint32_t g2 = PlainGroup(s + i + 8);
                    std::uint32_t g3 = PlainGroup(s + i + 12);
                    if (((g0 | g1 | g2 | g3) & kNotAlphabet) != 0)
                        break;
                    StoreTwoGroups(out + o, g0, g1);
                    StoreTwoGroups(out + o + 6, g2, g3);
                    i += 16;
                    o += 12;
                }
                while (n - i >= 4 && output.size() - o >= 3) {
                    std::uint32_t g = PlainGroup(s + i);
                    if ((g & kNotAlphabet) != 0)
                        break;
                    PutBytes(out + o, g, 3);
                    i += 4;
                    o += 3;
                }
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

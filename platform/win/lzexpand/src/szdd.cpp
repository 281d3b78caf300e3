/*
 * Expands SZDD data held in memory. expand checks the signature, reads the header and then decodes
 * items until the output has the header's length, giving each kind of failure its own status.
 * Decoded bytes go both to the output and to a ring window, from which later matches copy.
 * expanded_name works apart from the decoding and needs only a name and a header already read.
 */
#include "win/lzexpand.h"

#include "text/ascii.h"

#include <algorithm>
#include <array>

namespace lz {
namespace {

constexpr std::array<std::uint8_t, 8> kSignature { 'S', 'Z', 'D', 'D', 0x88, 0xF0, 0x27, 0x33 };
constexpr std::uint8_t kMethodA = 'A';
constexpr std::size_t kWindowSize = 4096;
constexpr std::size_t kWindowStart = kWindowSize - 16;
// Added to the length nibble: 0 stands for 3 bytes, 15 for 18.
constexpr std::size_t kMinMatch = 3;
// The most bytes one input byte can yield: a control byte and eight
// two-byte matches of 18 give 144 bytes for 17.
constexpr std::size_t kMaxGrowth = 9;

} // namespace

bool is_compressed(std::span<const std::uint8_t> data)
{
    // The size comes first because std::equal reads eight bytes of data however short it is.
    return data.size() >= kSignature.size() && std::equal(kSignature.begin(), kSignature.end(), data.begin());
}

std::optional<Header> read_header(std::span<const std::uint8_t> data)
{
    if (!is_compressed(data) || data.size() < kHeaderSize)
        return std::nullopt;
    Header header;
    header.last_char = static_cast<char>(data[9]);
    // Each byte is widened before its shift, since a byte of 0x80 or more shifted by 24 would not
    // fit a signed int. The bytes 04 01 00 00 give 260.
    header.length = static_cast<std::uint32_t>(data[10]) | static_cast<std::uint32_t>(data[11]) << 8 |
        static_cast<std::uint32_t>(data[12]) << 16 | static_cast<std::uint32_t>(data[13]) << 24;
    return header;
}

Expanded expand(std::span<const std::uint8_t> data)
{
    if (!is_compressed(data))
        return { ExpandStatus::NotCompressed, {} };
    const auto header = read_header(data);
    if (!header)
        return { ExpandStatus::Truncated, {} };
    if (data[8] != kMethodA)
        return { ExpandStatus::BadMethod, {} };

    const std::size_t length = header->length;
    const std::span<const std::uint8_t> in = data.subspan(kHeaderSize);
    // A length the data cannot reach is a truncated file: known before any
    // memory is spent on it.
    if (length / kMaxGrowth > in.size())
        return { ExpandStatus::Truncated, {} };

    std::array<std::uint8_t, kWindowSize> window;
    window.fill(' ');
    std::size_t put = kWindowStart;
    std::vector<std::uint8_t> out;
    // The check above bounds this to nine times the input plus eight bytes, whatever length the
    // header claims.
    out.reserve(length);
    auto emit = [&](std::uint8_t byte) {
        out.push_back(byte);
        window[put] = byte;
        put = (put + 1) % kWindowSize;
    };

    std::size_t at = 0;
    while (out.size() < length) {
        if (at >= in.size())
            return { ExpandStatus::Truncated, {} };
        const std::uint8_t control = in[at++];
        for (int bit = 0; bit < 8 && out.size() < length; ++bit) {
            if (control & (1u << bit)) {
                if (at >= in.size())
                    return { ExpandStatus::Truncated, {} };
                emit(in[at++]);
                continue;
            }
            if (at + 1 >= in.size())
                return { ExpandStatus::Truncated, {} };
            const std::uint8_t b0 = in[at++];
            const std::uint8_t b1 = in[at++];
            // The high nibble of b1 supplies bits 8 to 11: F0 F2 gives position 0xFF0, which is
            // 4080, and a count of 2 + 3 = 5.
            std::size_t from = b0 | static_cast<std::size_t>(b1 & 0xF0) << 4;
            const std::size_t count = std::min<std::size_t>((b1 & 0x0F) + kMinMatch, length - out.size());
            // Byte by byte: a match may overlap what it writes.
            for (std::size_t k = 0; k < count; ++k) {
                emit(window[from]);
                from = (from + 1) % kWindowSize;
            }
        }
    }
    return { ExpandStatus::Ok, std::move(out) };
}

std::string expanded_name(std::string_view name, const Header& header)
{
    std::string result(name);
    if (result.empty() || result.back() != '_')
        return result;
    result.pop_back();
    if (header.last_char == 0)
        return result;
    // A name without letters counts as lower case, as does one of mixed case.
    const bool upper_name = std::any_of(result.begin(), result.end(), [](char c) { return c >= 'A' && c <= 'Z'; }) &&
        std::none_of(result.begin(), result.end(), [](char c) { return c >= 'a' && c <= 'z'; });
    result += upper_name ? text::to_upper(header.last_char) : text::to_lower(header.last_char);
    return result;
}

} // namespace lz

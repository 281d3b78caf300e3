#include "codecs/boo.h"
#include "groups.h"

#include <text/ascii.h>

#include <algorithm>

namespace codecs::boo {

namespace {

using detail::kOther;
using detail::kValues;

// The processor's best way to decode groups, asked once.
detail::GroupsKind BestKind()
{
    static const detail::GroupsKind kind = detail::BestGroupsKind();
    return kind;
}

bool IsLineEnd(unsigned char c) { return c == '\r' || c == '\n' || c == '\x1a'; }

} // namespace

std::string NameFromLine(std::string_view line)
{
    auto start = line.find_first_not_of(" \t\r\n\x1a");
    if (start == std::string_view::npos)
        return {};
    auto end = line.find_first_of(" \t\r\n\x1a", start);
    return text::to_lower(line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
}

// A line ends at CR, LF or Ctrl-Z. No line end is a code character, so the
// groups are decoded up to the first character that is none, and only there
// is it asked whether the line ended.
Decoder::Decoded Decoder::decode_line(std::string_view line, std::span<std::uint8_t> to)
{
    const auto* chars = reinterpret_cast<const unsigned char*>(line.data());
    const std::size_t size = line.size();
    std::uint8_t* out = to.data();
    std::uint8_t* const out_end = out + to.size();
    auto ended = [&](LineStatus status) {
        ++m_line_number;
        return Decoded { status, status == LineStatus::Decoded ? static_cast<std::size_t>(out - to.data()) : 0 };
    };
    std::size_t i = 0;
    for (;;) {
        const std::size_t groups = (size - i) / 4;
        const std::size_t fitting = std::min(groups, static_cast<std::size_t>(out_end - out) / 3);
        std::size_t g = 0;
        for (; g < fitting; ++g, i += 4, out += 3) {
            const unsigned a = kValues[chars[i]], b = kValues[chars[i + 1]], c = kValues[chars[i + 2]],
                           d = kValues[chars[i + 3]];
            if ((a | b | c | d) >= 64)
                break;
            out[0] = static_cast<std::uint8_t>((a << 2) | (b >> 4));
            out[1] = static_cast<std::uint8_t>((b << 4) | (c >> 2));
            out[2] = static_cast<std::uint8_t>((c << 6) | d);
        }
        if (g == fitting && fitting < groups)
            return Decoded { LineStatus::NoRoom, 0 };
        if (i >= size || IsLineEnd(chars[i]))
            return ended(LineStatus::Decoded);
        if (chars[i] == static_cast<unsigned char>(kRunMark)) {
            // A count character below "1" (a line end among them) is illegal.
            if (i + 1 >= size || chars[i + 1] < '1')
                return ended(LineStatus::IllegalCharacter);
            const std::size_t zeros = chars[i + 1] - '0';
            if (zeros > static_cast<std::size_t>(out_end - out))
                return Decoded { LineStatus::NoRoom, 0 };
            std::fill_n(out, zeros, std::uint8_t { 0 });
            out += zeros;
            i += 2;
            continue;
        }
        // A group with a character outside the table, or the line's end
        // inside the group ("~" inside a group among them).
        std::size_t end = i;
        while (end < size && !IsLineEnd(chars[end]))
            ++end;
        if (end - i < 4) {
            for (std::size_t k = i; k < end; ++k)
                if (kValues[chars[k]] == kOther)
                    return ended(LineStatus::IllegalCharacter);
            return ended(LineStatus::PrematureEnd);
        }
        return ended(LineStatus::IllegalCharacter);
    }
}

std::size_t Decoder::decode_plain_line(std::string_view line, std::uint8_t* to)
{
    const std::size_t groups = line.size() / 4;
    if (groups == 0 || line.size() % 4 != 0
        || !detail::DecodeGroups(BestKind(), reinterpret_cast<const unsigned char*>(line.data()), groups, to))
        return 0;
    ++m_line_number;
    return groups * 3;
}

LineStatus Decoder::decode_line(std::string_view line, std::vector<std::uint8_t>& out)
{
    const std::size_t start = out.size();
    // Room for the groups of the line, more when its runs need it.
    std::size_t room = line.size() / 4 * 3 + 256;
    for (;;) {
        out.resize(start + room);
        const Decoded decoded = decode_line(line, std::span<std::uint8_t>(out).subspan(start));
        if (decoded.status != LineStatus::NoRoom) {
            out.resize(start + decoded.bytes);
            return decoded.status;
        }
        room *= 4;
    }
}

DecodedFile DecodeFile(std::string_view text)
{
    DecodedFile file;
    Decoder decoder;
    bool named = false;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find_first_of("\r\n", at);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(at, end - at);
        at = end;
        if (at < text.size() && text[at] == '\r')
            ++at;
        if (at < text.size() && text[at] == '\n')
            ++at;
        if (!named) {
            file.name = NameFromLine(line);
            named = !file.name.empty();
            continue;
        }
        if (line.empty())
            continue;
        file.status = decoder.decode_line(line, file.data);
        if (file.status != LineStatus::Decoded) {
            file.bad_line = decoder.line_number();
            break;
        }
    }
    return file;
}

} // namespace codecs::boo

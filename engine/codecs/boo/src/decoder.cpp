#include "codecs/boo.h"

#include <text/ascii.h>

#include <algorithm>
#include <array>

namespace codecs::boo {

namespace {

constexpr std::uint8_t kOther = 255;

constexpr std::array<std::uint8_t, 256> MakeValues()
{
    std::array<std::uint8_t, 256> values {};
    values.fill(kOther);
    for (unsigned v = 0; v < 64; ++v)
        values['0' + v] = static_cast<std::uint8_t>(v);
    return values;
}

constexpr auto kValues = MakeValues();

} // namespace

std::string NameFromLine(std::string_view line)
{
    auto start = line.find_first_not_of(" \t\r\n\x1a");
    if (start == std::string_view::npos)
        return {};
    auto end = line.find_first_of(" \t\r\n\x1a", start);
    return text::to_lower(line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
}

LineStatus Decoder::decode_line(std::string_view line, std::vector<std::uint8_t>& out)
{
    ++m_line_number;
    // A line ends at CR, LF or Ctrl-Z.
    for (char end : { '\r', '\n', '\x1a' })
        line = line.substr(0, line.find(end));

    const std::size_t start_size = out.size();
    const auto* chars = reinterpret_cast<const unsigned char*>(line.data());
    const std::size_t size = line.size();
    // Bytes gather here and go to out in blocks; a run gives at most 207 bytes.
    std::uint8_t bytes[4096];
    std::size_t fill = 0;
    auto fail = [&](LineStatus status) {
        out.resize(start_size);
        return status;
    };
    std::size_t i = 0;
    while (i < size) {
        if (fill > sizeof bytes - 256) {
            out.insert(out.end(), bytes, bytes + fill);
            fill = 0;
        }
        // Whole groups up to a run mark or the buffer's margin; a run mark
        // is no code character, so it ends the stretch.
        const std::size_t room_groups = (sizeof bytes - 256 - fill) / 3 + 1;
        const std::size_t groups = std::min((size - i) / 4, room_groups);
        std::size_t g = 0;
        for (; g < groups; ++g, i += 4, fill += 3) {
            const unsigned a = kValues[chars[i]], b = kValues[chars[i + 1]], c = kValues[chars[i + 2]],
                           d = kValues[chars[i + 3]];
            if ((a | b | c | d) >= 64)
                break;
            bytes[fill] = static_cast<std::uint8_t>((a << 2) | (b >> 4));
            bytes[fill + 1] = static_cast<std::uint8_t>((b << 4) | (c >> 2));
            bytes[fill + 2] = static_cast<std::uint8_t>((c << 6) | d);
        }
        if (g == groups && g > 0)
            continue;
        if (i >= size)
            break;
        if (chars[i] == static_cast<unsigned char>(kRunMark)) {
            if (i + 1 >= size || chars[i + 1] < '1')
                return fail(LineStatus::IllegalCharacter);
            std::size_t zeros = chars[i + 1] - '0';
            std::fill_n(bytes + fill, zeros, std::uint8_t { 0 });
            fill += zeros;
            i += 2;
            continue;
        }
        if (size - i < 4) {
            for (std::size_t k = i; k < size; ++k)
                if (kValues[chars[k]] == kOther)
                    return fail(LineStatus::IllegalCharacter);
            return fail(LineStatus::PrematureEnd);
        }
        return fail(LineStatus::IllegalCharacter); // "~" inside a group among them
    }
    out.insert(out.end(), bytes, bytes + fill);
    return LineStatus::Decoded;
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

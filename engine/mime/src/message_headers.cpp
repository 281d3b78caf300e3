/*
 * Reads the values of mail header lines for split messages, content types and dispositions. Each
 * reader takes words off the front of its own copy of the value: the first word decides whether
 * the value applies, the later ones are read as parameters. Keywords are compared in upper case.
 * read_content_type tries read_partial before its own reading.
 */
#include "mime/message_headers.h"

#include <text/ascii.h>

#include <algorithm>
#include <charconv>

namespace vme::mime {

namespace {

    constexpr std::size_t kWordMax = 255;

    std::string next_word(std::string& rest) { return decode::take_word(rest, kWordMax); }

} // namespace

// Reads leading digits and ignores what follows them. 99999 becomes 65535; text without a leading
// digit, or a number beyond 32 bits, gives 0.
std::uint32_t read_part_number(std::string_view text)
{
    std::uint32_t value = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || ptr == text.data())
        return 0;
    return std::min<std::uint32_t>(value, 65535);
}

std::optional<PartialMessage> read_partial(std::string_view value)
{
    std::string rest(value);
    if (text::to_upper(next_word(rest)) != "MESSAGE/PARTIAL")
        return std::nullopt;
    PartialMessage partial;
    while (!rest.empty()) {
        const std::string word = next_word(rest);
        if (word.empty())
            continue;
        const decode::ParamResult param = decode::param_value(word, kWordMax);
        // The first letter alone picks the field, so Number=3 is read as N. A repeated parameter
        // overwrites the earlier one, and absent ones keep their defaults.
        switch (text::to_upper(word.front())) {
        case 'I':
            partial.id = param.value;
            break;
        case 'N':
            partial.number = read_part_number(param.value);
            break;
        case 'T':
            partial.total = read_part_number(param.value);
            break;
        default:
            break;
        }
    }
    return partial;
}

ContentTypeValue read_content_type(std::string_view value)
{
    ContentTypeValue result;
    if (auto partial = read_partial(value)) {
        result.kind = ContentTypeValue::Kind::Partial;
        result.partial = std::move(*partial);
        return result;
    }
    std::string rest(value);
    if (text::to_upper(next_word(rest)) == "MULTIPART/MIXED") {
        result.kind = ContentTypeValue::Kind::Multipart;
        // The boundary text itself is not kept, only whether the word right after the type carries
        // a value.
        result.has_boundary = !decode::param_value(next_word(rest), kWordMax).value.empty();
        return result;
    }
    while (!rest.empty()) {
        const std::string word = next_word(rest);
        if (!text::to_upper(word).starts_with("NAME"))
            continue;
        result.name = decode::param_value(word, kWordMax).value;
        break;
    }
    return result;
}

DispositionValue read_disposition(std::string_view value)
{
    DispositionValue result;
    std::string rest(value);
    const std::string kind = text::to_upper(next_word(rest));
    if (kind != "ATTACHMENT" && kind != "INLINE")
        return result;
    result.applies = true;
    while (!rest.empty()) {
        const std::string word = next_word(rest);
        const std::string key = text::to_upper(word);
        if (key.starts_with("FILE")) {
            std::string name = decode::param_value(word, kWordMax).value;
            // An empty name does not replace an earlier one here, but last_file_name records it.
            // The copy must come before the move.
            if (!name.empty())
                result.file_name = name;
            result.last_file_name = std::move(name);
        } else if (key.starts_with("X-DOS-ATTRIBUTES")) {
            if (auto tags = decode::parse_attribute_tags(decode::param_value(word, kWordMax).value))
                result.attributes.push_back(std::move(*tags));
        }
    }
    return result;
}

} // namespace vme::mime

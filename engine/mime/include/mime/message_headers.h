// What the MIME headers a decoder acts on say: the values of Content-Type
// (a partial message, a multipart body, a named part) and of
// Content-Disposition (the file name, the DOS attributes). Values come as
// the header reader gives them: folded lines joined, ";" outside quotes
// made a blank.
#pragma once

#include <decode/text_reader.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vme::mime {

// A part number or count: a decimal number, at most 65535; 0 when the
// text is none.
std::uint32_t read_part_number(std::string_view text);

// "message/partial": its id, number and total (0 when missing).
struct PartialMessage {
    std::string id;
    std::uint32_t number { 0 };
    std::uint32_t total { 0 };
};

// The message/partial parameters; nothing for any other content type.
std::optional<PartialMessage> read_partial(std::string_view value);

struct ContentTypeValue {
    enum class Kind { Partial, Multipart, Single };
    Kind kind { Kind::Single };
    PartialMessage partial;      // Partial
    bool has_boundary { false }; // Multipart: "multipart/mixed" with a parameter value
    std::string name;            // Single: the first NAME parameter's value, empty when none
};

ContentTypeValue read_content_type(std::string_view value);

struct DispositionValue {
    bool applies { false }; // "attachment" or "inline"
    // The value of the last FILE... parameter (empty when it gave none),
    // and the last one that was not empty.
    std::optional<std::string> last_file_name;
    std::string file_name;
    // Each X-DOS-ATTRIBUTES tag in order.
    std::vector<decode::AttributeTags> attributes;
};

DispositionValue read_disposition(std::string_view value);

} // namespace vme::mime

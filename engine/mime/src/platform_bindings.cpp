// vmemime.dat through the engine's file port, and the content-type form
// TBASE64_TYPE through the display driver (the answer script when no person
// is there).
#include "mime/mime.h"

#include <file_port/file_port.h>
#include <text/ascii.h>
#include <win/display.h>

#include <charconv>

namespace vme::mime {

using text::same_text;

// The directory must end in a separator, as the file name is simply appended. A file that cannot
// be opened gives a table without data, for which content_type_list offers the built-in names.
MimeTypeTable read_mime_table(FilePort& port, const std::string& engine_directory)
{
    auto file = port.open(engine_directory + std::string(kMimeTableFileName), FilePort::Access::Read);
    if (!file)
        return {};
    std::string bytes(kMimeTableMax, '\0');
    std::size_t held = 0;
    // A read may return fewer bytes than asked for, so it repeats until the buffer is full; an end
    // or error keeps what has arrived.
    while (held < bytes.size()) {
        auto n = file->read(bytes.data() + held, bytes.size() - held);
        if (!n || *n == 0)
            break;
        held += *n;
    }
    file->close();
    // Drops the unused zero bytes; without this an empty file would count as a table with data.
    bytes.resize(held);
    return MimeTypeTable::parse(bytes);
}

ContentTypeForm display_content_type_form()
{
    return [](const std::string& caption, const std::vector<std::string>& entries, std::size_t preselected) -> std::optional<std::string> {
        win::FormRequest request;
        request.name = "TBASE64_TYPE";
        request.caption = caption;
        const std::string selected = preselected < entries.size() ? entries[preselected] : std::string();
        request.fields = { { "ContentType", selected } };
        request.buttons = { "OK", "Cancel" };
        request.default_button = "OK";
        const win::FormAnswer answer = win::show_modal_form(request);
        if (!same_text(answer.button, "OK") && !same_text(answer.button, "OKBtn"))
            return std::nullopt;
        const auto field = answer.fields.find("ContentType");
        if (field == answer.fields.end())
            return selected;
        // A list box selects one of its entries: by its text or its index.
        for (const auto& entry : entries)
            if (same_text(entry, field->second))
                return entry;
        std::size_t index = 0;
        const auto& text = field->second;
        // Text was tried first, so a number is an index only if no entry reads the same. It must
        // fill the whole field and lie in range: with three entries 2 picks the last, while 3 or
        // 2x gives the preselection.
        auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), index);
        if (ec == std::errc() && ptr == text.data() + text.size() && index < entries.size())
            return entries[index];
        return selected;
    };
}

} // namespace vme::mime

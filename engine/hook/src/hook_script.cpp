/*
 * Decodes hook script bytes into commands and resources, and judges the messages and file names a
 * script asks for. Both readers begin with resource_offset(), which checks the header; commands
 * lie between the header and that offset, resources from it to the end of the file. A read is all
 * or nothing: one malformed resource entry or a missing end command discards what was collected.
 */
#include <hook/hook_script.h>

#include <text/ascii.h>
#include <win/messages.h>

#include <array>
#include <cctype>

namespace vme::hook {

namespace {

constexpr std::size_t kHeaderSize = 20;

// Works from the highest byte down, so the bytes 34 12 give 0x1234. It checks no bounds: the
// caller must know that all count bytes are there, and count may be 4 at most.
std::uint32_t read_le(std::string_view bytes, std::size_t at, std::size_t count)
{
    std::uint32_t value = 0;
    for (std::size_t i = count; i-- > 0;)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// The resource list offset, when it lies between the header and the end.
std::optional<std::size_t> resource_offset(std::string_view file)
{
    if (!has_signature(file))
        return std::nullopt;
    // has_signature() has already required 20 bytes, so the three offset bytes exist. An offset
    // equal to the file size passes and means an empty resource list.
    const std::size_t offset = read_le(file, kScriptSignature.size(), 3);
    if (offset < kHeaderSize || offset > file.size())
        return std::nullopt;
    return offset;
}

} // namespace

bool has_signature(std::string_view file) { return file.size() >= kHeaderSize && file.substr(0, kScriptSignature.size()) == kScriptSignature; }

std::optional<std::vector<ScriptResource>> read_resources(std::string_view file)
{
    const auto offset = resource_offset(file);
    if (!offset)
        return std::nullopt;
    std::vector<ScriptResource> resources;
    std::size_t at = *offset;
    while (at < file.size()) {
        if (file.size() - at < 4)
            return std::nullopt;
        ScriptResource r;
        r.number = static_cast<std::uint16_t>(read_le(file, at, 2));
        const std::size_t length = read_le(file, at + 2, 2);
        at += 4;
        // Compared with what is left rather than added to the position; since the position never
        // passes the end, the subtraction cannot wrap.
        if (length > file.size() - at)
            return std::nullopt;
        std::string_view text = file.substr(at, std::min(length, kResourceTextMax));
        // The length 3 keeps the NUL in the search set, where a plain C string would end before
        // it.
        text = text.substr(0, text.find_first_of(std::string_view("\r\n\0", 3)));
        r.text = std::string(text);
        resources.push_back(std::move(r));
        // Moves by the stored length, not the cut one: a text of 300 bytes keeps 255, yet the next
        // entry starts 300 bytes on.
        at += length;
    }
    return resources;
}

std::optional<std::vector<ScriptCommand>> read_commands(std::string_view file)
{
    const auto offset = resource_offset(file);
    if (!offset)
        return std::nullopt;
    std::vector<ScriptCommand> commands;
    // Takes whole records only: with the list at offset 65, records are read at 20 and 40 and the
    // last 5 bytes are ignored.
    for (std::size_t at = kHeaderSize; at + kRecordSize <= *offset; at += kRecordSize) {
        ScriptCommand c;
        c.command = static_cast<std::uint16_t>(read_le(file, at, 2));
        c.keep_confirm = static_cast<std::uint16_t>(read_le(file, at + 2, 2));
        c.p1 = static_cast<std::int32_t>(read_le(file, at + 4, 4));
        c.p2 = static_cast<std::int32_t>(read_le(file, at + 8, 4));
        c.p3 = static_cast<std::int32_t>(read_le(file, at + 12, 4));
        c.p4 = static_cast<std::int32_t>(read_le(file, at + 16, 4));
        commands.push_back(c);
        if (c.command == kEndCommand)
            return commands;
    }
    return std::nullopt;
}

bool may_post(UINT message, LPARAM lParam)
{
    if (lParam == 0)
        return true;
    static constexpr std::array<UINT, 26> kPlainValues {
        WM_NULL, WM_ACTIVATE, WM_SETFOCUS, WM_KILLFOCUS, WM_ENABLE, WM_CLOSE, WM_SHOWWINDOW, WM_CANCELMODE, WM_NEXTDLGCTL,
        WM_KEYDOWN, WM_KEYUP, WM_CHAR, WM_DEADCHAR, WM_SYSKEYDOWN, WM_SYSKEYUP, WM_SYSCHAR, WM_COMMAND, WM_SYSCOMMAND,
        WM_HSCROLL, WM_VSCROLL, WM_INITMENU, WM_INITMENUPOPUP, WM_MENUSELECT, WM_MENUCHAR, WM_PARENTNOTIFY, WM_ENTERIDLE,
    };
    for (UINT plain : kPlainValues)
        if (message == plain)
            return true;
    return (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) || (message >= WM_CUT && message <= WM_UNDO);
}

bool is_script_data_file(std::string_view path, std::string_view temp_dir)
{
    const std::size_t slash = path.find_last_of('\\');
    if (slash == std::string_view::npos)
        return false;
    std::string dir(temp_dir);
    if (dir.empty() || dir.back() != '\\')
        dir += '\\';
    // The directory part must match as a whole, so a file in a subdirectory of the temporary
    // directory is refused.
    if (!text::same_text(path.substr(0, slash + 1), dir))
        return false;
    const std::string_view name = path.substr(slash + 1);
    // Twelve is 4 for the prefix, 4 digits and 4 for the extension, which puts the hexadecimal
    // digits at positions 4 to 7, as in ~hks1a2f.tmp.
    if (name.size() != 12 || !text::starts_with_text(name, "~hks") || !text::ends_with_text(name, ".tmp"))
        return false;
    for (char c : name.substr(4, 4))
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
    return true;
}

} // namespace vme::hook

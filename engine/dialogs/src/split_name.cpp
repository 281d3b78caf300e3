/*
 * Splits a typed name by its text alone, without asking the disk; directory, base and extension
 * joined again give the input.
 */
#include <dialogs/file_dialogs.h>

namespace vme::dialogs {

SplitName SplitTypedName(std::string_view text)
{
    SplitName split;
    std::size_t cut = text.find_last_of('\\');
    // Without a backslash the colon ends the directory: d:name.ext gives d: and name.ext.
    if (cut == std::string_view::npos)
        cut = text.find_last_of(':');
    std::string_view name = text;
    if (cut != std::string_view::npos) {
        split.directory = std::string(text.substr(0, cut + 1));
        name = text.substr(cut + 1);
    }
    const std::size_t dot = name.find('.');
    split.base = std::string(name.substr(0, dot));
    if (dot != std::string_view::npos)
        split.extension = std::string(name.substr(dot));
    return split;
}

} // namespace vme::dialogs

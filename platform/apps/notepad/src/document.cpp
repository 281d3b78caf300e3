/*
 * Turns a command tail into a path, a path into a caption, and a path into the text for the edit.
 * The functions share no state, and load_document reports failure through the error field of its
 * result, leaving the text empty. Once its open succeeds, every way out closes the file.
 */
#include "document.h"

#include <apps/notepad.h>

#include <text/ascii.h>
#include <win/dos.h>
#include <win/module.h>

#include <vector>

namespace apps::notepad {

std::string file_of_command_line(const std::string& tail)
{
    const auto words = win::split_command_line(tail);
    if (words.empty())
        return {};
    if (words.size() == 1)
        return words.front();
    return std::string(text::trim(tail));
}

std::string caption_for(const std::string& path)
{
    if (path.empty())
        return "Notepad - (Untitled)";
    // The colon counts as a separator too, so "C:A.TXT" gives "A.TXT".
    const auto slash = path.find_last_of("\\/:");
    return "Notepad - " + text::to_upper(slash == std::string::npos ? path : path.substr(slash + 1));
}

Loaded load_document(const std::string& path)
{
    Loaded loaded;
    const HFILE file = _lopen(path.c_str(), OF_READ | OF_SHARE_DENY_NONE);
    if (file == HFILE_ERROR) {
        loaded.error = LoadError::NotFound;
        return loaded;
    }
    // Seeking to the end yields the size; the seek back to 0 is needed or the read would start at
    // the end.
    const LONG size = _llseek(file, 0, 2);
    if (size == HFILE_ERROR || _llseek(file, 0, 0) == HFILE_ERROR) {
        _lclose(file);
        loaded.error = LoadError::Unreadable;
        return loaded;
    }
    // 65535 bytes still load, 65536 do not.
    if (size > kLargestFile) {
        _lclose(file);
        loaded.error = LoadError::TooLarge;
        return loaded;
    }
    std::vector<char> bytes(static_cast<std::size_t>(size));
    const LONG got = size > 0 ? _hread(file, bytes.data(), size) : 0;
    _lclose(file);
    // A short read counts as a failure, so a partial text is not shown as the whole file.
    if (got != size) {
        loaded.error = LoadError::Unreadable;
        return loaded;
    }
    loaded.text.assign(bytes.begin(), bytes.end());
    if (const auto nul = loaded.text.find('\0'); nul != std::string::npos)
        loaded.text.erase(nul);
    return loaded;
}

} // namespace apps::notepad

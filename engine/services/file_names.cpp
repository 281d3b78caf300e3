/*
 * Splits DOS paths and checks their parts as text; whether a directory exists is left to a
 * function the caller supplies. The directory and extension checks also complete their argument in
 * place, adding the backslash or dot. check_file_name runs the checks for whichever parts it is
 * given and does not stop at the first failure, so a part may be changed even when the result is
 * an error.
 */
#include "services/file_names.h"

#include <text/ascii.h>

#include <algorithm>

namespace vme {

SplitPath split_path(std::string_view path)
{
    SplitPath parts;
    // The colon counts only when there is no backslash: "d:x.tar.gz" splits into "d:", "x.tar" and
    // ".gz".
    std::size_t name_start = path.find_last_of('\\');
    if (name_start == std::string_view::npos)
        name_start = path.find_last_of(':');
    name_start = name_start == std::string_view::npos ? 0 : name_start + 1;

    const std::string_view file_part = path.substr(name_start);
    // Searching the file part alone keeps a dot in a directory name from being taken as the start
    // of an extension.
    std::size_t dot = file_part.find_last_of('.');
    if (dot == std::string_view::npos)
        dot = file_part.size();

    parts.directory = std::string(path.substr(0, name_start));
    parts.name = std::string(file_part.substr(0, dot));
    parts.extension = std::string(file_part.substr(dot));

    if (file_part.find_first_of("?*") != std::string_view::npos)
        parts.flags |= kSplitHasWildcards;
    if (!parts.directory.empty())
        parts.flags |= kSplitHasDirectory;
    if (!parts.name.empty())
        parts.flags |= kSplitHasName;
    if (!parts.extension.empty())
        parts.flags |= kSplitHasExtension;
    return parts;
}

void normalize_directory(std::string& dir, bool add_slash)
{
    if (dir.empty())
        return;
    if (add_slash) {
        if (dir.back() != '\\' && dir.size() < kMaxPathLength)
            dir.push_back('\\');
        return;
    }
    // "C:\" keeps its backslash because "C:" means the current directory of that drive; "C:\A\"
    // has five characters and loses it.
    const bool drive_root = dir.size() <= 3 && dir.size() >= 2 && dir[1] == ':';
    if (dir.back() == '\\' && !drive_root)
        dir.pop_back();
}

bool is_file_name_char(unsigned char c)
{
    // The gaps in these ranges shut out space, quote, dot, both slashes, colon, the wildcards and
    // bytes above 0x7E, so a base name that passes holds no path or pattern syntax.
    return c == 0x21 || (c >= 0x23 && c <= 0x29) || c == 0x2D || (c >= 0x30 && c <= 0x39)
        || (c >= 0x40 && c <= 0x5A) || (c >= 0x5E && c <= 0x7B) || c == 0x7D || c == 0x7E;
}

static bool all_file_name_chars(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return is_file_name_char(static_cast<unsigned char>(c)); });
}

bool is_valid_base_name(std::string_view name)
{
    return !name.empty() && name.size() <= 8 && all_file_name_chars(name);
}

bool check_extension(std::string& ext)
{
    if (ext.empty())
        return true;
    const bool leading_dot = ext.front() == '.';
    const std::string_view body = leading_dot ? std::string_view(ext).substr(1) : std::string_view(ext);
    // Three characters are allowed after the dot: "txt" and ".txt" pass, "text" and a lone "." do
    // not.
    if (!leading_dot && ext.size() > 3)
        return false;
    if (leading_dot && body.empty())
        return false;
    if (ext.size() > 4)
        return false;
    // A dot anywhere but first, and any other character outside the set, is refused.
    if (!all_file_name_chars(body))
        return false;
    // Added after the last check, so a refused extension stays as the caller gave it.
    if (!leading_dot)
        ext.insert(ext.begin(), '.');
    return true;
}

bool check_directory(std::string& dir, const std::function<bool(const std::string&)>& directory_exists)
{
    // An empty directory becomes "\", the root of the current drive, before it is looked up.
    if (dir.empty() || dir.back() != '\\') {
        if (dir.size() >= kMaxPathLength)
            return false;
        dir.push_back('\\');
    }
    return directory_exists(dir);
}

NameCheck check_file_name(std::string* dir, const std::string* name, std::string* ext,
    const std::function<bool(const std::string&)>& directory_exists)
{
    NameCheck result = NameCheck::Ok;
    if (dir && !check_directory(*dir, directory_exists))
        result = NameCheck::DirectoryMissing;
    if (name && !is_valid_base_name(*name))
        result = NameCheck::BadName;
    if (ext && !check_extension(*ext))
        result = NameCheck::BadExtension;
    return result;
}

bool is_status_return(std::string_view text)
{
    return text::same_text(text, "status_return");
}

} // namespace vme

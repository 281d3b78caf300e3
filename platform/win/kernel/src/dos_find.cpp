// FindFirst / FindNext / FindClose and DOS wildcard matching.
#include "ansi_case.h"
#include "dos_path.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

namespace kernel {

// Searches a directory by DOS wildcard, reading it in one go. FindFirst resolves the directory,
// filters its entries by name and attributes, sorts them and keeps the list in the caller's search
// record. FindNext only steps through that list, so files created or deleted later do not change
// the results. FindClose lets go of the list, after which FindNext reports NoMoreFiles.
struct FindState {
    std::vector<TSearchRec> matches; // without their state
    std::size_t next { 0 };
};

} // namespace kernel

namespace {

namespace fs = std::filesystem;
using kernel::DosError;

// The views point into the string that was split, which must outlive them.
struct NameParts {
    std::string_view base;
    std::string_view ext;
    bool has_dot { false };
};

// Splits at the last dot; a leading dot (".profile") belongs to the name.
NameParts split_name(std::string_view name)
{
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0)
        return { name, {}, false };
    // "A.TAR.GZ" gives "A.TAR" and "GZ"; "NAME." gives an empty extension but has_dot set, which
    // dos_wildcard_match relies on.
    return { name.substr(0, dot), name.substr(dot + 1), true };
}

// One part of a name against one part of a pattern: "*" matches the rest,
// "?" one character or, at the end of the name, none.
bool match_part(std::string_view pattern, std::string_view text)
{
    std::size_t t = 0;
    for (char p : pattern) {
        // Pattern characters after the star are ignored: "A*Z" matches "ABC".
        if (p == '*')
            return true;
        if (p == '?') {
            if (t < text.size())
                ++t;
            continue;
        }
        if (t >= text.size() || kernel::detail::ansi_upper(static_cast<unsigned char>(p)) != kernel::detail::ansi_upper(static_cast<unsigned char>(text[t])))
            return false;
        ++t;
    }
    return t == text.size();
}

bool attributes_wanted(int attributes, int mask)
{
    // The mask adds kinds to the result and never demands them: plain files pass even when only
    // faDirectory is asked for, and read-only or archive bits exclude nothing.
    return (attributes & (faHidden | faSysFile | faDirectory) & ~mask) == 0;
}

int next_match(TSearchRec& found)
{
    if (!found.state || found.state->next >= found.state->matches.size())
        return static_cast<int>(DosError::NoMoreFiles);
    // Copied field by field, because the stored matches carry no state and assigning a whole
    // record would end the search.
    const TSearchRec& match = found.state->matches[found.state->next++];
    found.Name = match.Name;
    found.Size = match.Size;
    found.Time = match.Time;
    found.Attr = match.Attr;
    return 0;
}

} // namespace

bool dos_wildcard_match(std::string_view pattern, std::string_view name)
{
    // Splitting ".." would give base "." and an empty extension, so "*." would match it.
    if (name == "." || name == "..")
        return pattern == "*" || pattern == "*.*" || pattern == name;
    const NameParts p = split_name(pattern);
    const NameParts n = split_name(name);
    if (!match_part(p.base, n.base))
        return false;
    // Without a dot, a trailing star covers the extension too: "AB*" matches "ABC.TXT", while
    // "AB*." needs an empty extension.
    if (!p.has_dot && !p.base.empty() && p.base.back() == '*')
        return true;
    return match_part(p.ext, n.ext);
}

int FindFirst(std::string_view path, int attributes, TSearchRec& found)
{
    // Ends any earlier search first, so a failing return leaves no old matches for FindNext.
    FindClose(found);
    if (path.size() > static_cast<std::size_t>(MAX_DOS_PATH))
        return static_cast<int>(DosError::PathTooLong);
    // The separator stays with the directory: "C:\TMP\*.TXT" splits into "C:\TMP\" and "*.TXT",
    // and "C:*.*" into "C:" and "*.*".
    const std::size_t cut = path.find_last_of("\\/:");
    const std::string_view pattern = cut == std::string_view::npos ? path : path.substr(cut + 1);
    std::string dir(cut == std::string_view::npos ? std::string_view(".") : path.substr(0, cut + 1));
    if (pattern.empty())
        return static_cast<int>(DosError::NoMoreFiles);
    auto resolved = kernel::detail::resolve_dos_path(dir);
    if (!resolved)
        return static_cast<int>(resolved.error() == DosError::FileNotFound ? DosError::PathNotFound : resolved.error());
    struct stat dir_stat {};
    if (::stat(resolved->linux.c_str(), &dir_stat) != 0 || !S_ISDIR(dir_stat.st_mode))
        return static_cast<int>(DosError::PathNotFound);
    // Volume labels are not kept: a search for the label alone finds none.
    if (attributes == faVolumeID)
        return static_cast<int>(DosError::NoMoreFiles);

    auto state = std::make_shared<kernel::FindState>();
    DIR* d = ::opendir(resolved->linux.c_str());
    if (!d)
        return static_cast<int>(DosError::PathNotFound);
    const bool root = resolved->components.empty();
    while (const dirent* entry = ::readdir(d)) {
        const std::string name(entry->d_name);
        const bool dot_entry = name == "." || name == "..";
        if (dot_entry && root)
            continue;
        if (!dot_entry && !kernel::detail::valid_dos_name(name))
            continue;
        if (!dos_wildcard_match(pattern, name))
            continue;
        const fs::path full = resolved->linux / name;
        // Follows links, so size and time are those of the target.
        struct stat st {};
        if (::stat(full.c_str(), &st) != 0)
            continue; // a dangling link
        const auto attr = kernel::linux_file_attributes(full);
        if (!attr || !attributes_wanted(*attr, attributes))
            continue;
        TSearchRec match;
        match.Name = name;
        match.Attr = *attr;
        match.Size = S_ISDIR(st.st_mode) ? 0 : static_cast<std::int64_t>(st.st_size);
        match.Time = static_cast<LONG>(kernel::dos_date_time(kernel::detail::to_file_time(st.st_mtim)));
        state->matches.push_back(std::move(match));
    }
    ::closedir(d);
    // Dot entries first, as DOS lists them; the rest in name order.
    std::sort(state->matches.begin(), state->matches.end(), [](const TSearchRec& a, const TSearchRec& b) {
        const bool a_dot = a.Name == "." || a.Name == "..";
        const bool b_dot = b.Name == "." || b.Name == "..";
        if (a_dot != b_dot)
            return a_dot;
        return a.Name < b.Name;
    });
    // Must precede next_match, which reads the list through the record.
    found.state = std::move(state);
    const int result = next_match(found);
    if (result != 0)
        FindClose(found);
    return result;
}

int FindNext(TSearchRec& found) { return next_match(found); }

void FindClose(TSearchRec& found) { found.state.reset(); }

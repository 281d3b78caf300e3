// File entries and the names that must stay inside their directory.
#include <install/install_names.h>

#include <text/ascii.h>
#include <win/dos.h>

#include <algorithm>
#include <filesystem>

namespace install {

namespace {

namespace fs = std::filesystem;

bool is_separator(char c) { return c == '\\' || c == '/'; }

// The directory's Linux path with every link followed, or nullopt.
std::optional<fs::path> resolved(const std::string& dos_path)
{
    auto linux_path = kernel::dos_to_linux(dos_path);
    if (!linux_path)
        return std::nullopt;
    std::error_code error;
    // Accepts a path whose last parts do not exist yet, which a file still to be installed needs.
    fs::path path = fs::weakly_canonical(*linux_path, error);
    if (error)
        return std::nullopt;
    return path;
}

// Compares whole components, not characters, so "/a/bc" does not lie in "/a/b". A directory lies
// in itself.
bool lies_in(const fs::path& inner, const fs::path& outer)
{
    auto o = outer.begin();
    auto i = inner.begin();
    for (; o != outer.end(); ++o, ++i) {
        if (o->empty() && std::next(o) == outer.end())
            return true; // outer's trailing separator
        if (i == inner.end() || *i != *o)
            return false;
    }
    return true;
}

} // namespace

// The comma is cut first, so blanks in the item fields do not matter, and the blank next, so a
// slash in the extra text is not taken for a directory. "SUB\APP.EXE /x,Editor,2" gives "SUB\",
// "APP.EXE", " /x" and "Editor,2"; the extra text keeps its blank.
FileEntry parse_file_entry(std::string_view value)
{
    FileEntry entry;
    const auto comma = value.find(',');
    if (comma != std::string_view::npos) {
        entry.item_fields = std::string(value.substr(comma + 1));
        entry.has_item_fields = true;
        value = value.substr(0, comma);
    }
    const auto blank = value.find(' ');
    if (blank != std::string_view::npos) {
        entry.extra = std::string(value.substr(blank));
        value = value.substr(0, blank);
    }
    SplitName split = split_directory(value);
    entry.directory = std::move(split.directory);
    entry.name = std::move(split.name);
    return entry;
}

// The directory keeps its last separator, so directory plus name gives the path back.
SplitName split_directory(std::string_view path)
{
    const auto last = path.find_last_of("\\/");
    if (last == std::string_view::npos)
        return { "", std::string(path) };
    return { std::string(path.substr(0, last + 1)), std::string(path.substr(last + 1)) };
}

bool is_plain_name(std::string_view name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    return name.find_first_of("\\/:") == std::string_view::npos;
}

// An empty name and one trailing separator pass: "" and "SUB\" are accepted, while "\SUB", "C:SUB"
// and "SUB\..\X" are refused.
bool is_relative_name(std::string_view name)
{
    if (name.find(':') != std::string_view::npos || (!name.empty() && is_separator(name.front())))
        return false;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = start;
        while (end < name.size() && !is_separator(name[end]))
            ++end;
        const std::string_view part = name.substr(start, end - start);
        if (part == "." || part == "..")
            return false;
        // Two separators in a row are an empty component: the DOS layer
        // would read them as the root.
        if (part.empty() && end < name.size())
            return false;
        start = end + 1;
    }
    return true;
}

// Checks the name's form, then the full DOS path as text, then the path with links followed. A
// failure at any step gives nullopt.
std::optional<std::string> path_inside(const std::string& dir, std::string_view name)
{
    if (!is_relative_name(name))
        return std::nullopt;
    auto base = kernel::full_dos_path(dir);
    if (!base)
        return std::nullopt;
    std::string base_dir = *base;
    if (base_dir.empty() || base_dir.back() != '\\')
        base_dir += '\\';
    std::string joined(name);
    std::replace(joined.begin(), joined.end(), '/', '\\');
    auto full = kernel::full_dos_path(base_dir + joined);
    // The backslash added to the full path lets the directory itself match "C:\APP\", while
    // "C:\APPX" still does not.
    if (!full || !text::starts_with_text(*full + '\\', base_dir))
        return std::nullopt;
    // The text check cannot see links: a link below `dir` that points elsewhere passes it and is
    // refused here.
    const auto outer = resolved(base_dir);
    const auto inner = resolved(*full);
    if (!outer || !inner || !lies_in(*inner, *outer))
        return std::nullopt;
    return *full;
}

} // namespace install

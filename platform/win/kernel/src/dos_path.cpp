#include "dos_path.h"

#include "ansi_case.h"
#include "directory_names.h"
#include "kernel_state.h"

#include <text/ascii.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <map>
#include <set>

namespace kernel {

namespace fs = std::filesystem;

namespace {

// The current drive and the current directory of each drive of one task.
struct TaskDirectories {
    bool initialised { false };
    int drive { 2 };
    std::array<std::vector<std::string>, 26> dirs {};
};

TaskDirectories& initialised(TaskDirectories& dirs)
{
    if (!dirs.initialised) {
        dirs.initialised = true;
        // A task starts where the process is, when a drive reaches it.
        std::error_code ec;
        const fs::path here = fs::current_path(ec);
        if (!ec) {
            if (auto dos = linux_to_dos(here)) {
                if (auto parsed = detail::parse_dos_path(*dos)) {
                    dirs.drive = parsed->drive;
                    dirs.dirs[static_cast<std::size_t>(parsed->drive)] = parsed->components;
                }
            }
        }
    }
    return dirs;
}

TaskDirectories& task_directories() { return initialised(detail::task_state<TaskDirectories>()); }

// Spellings of paths the user named, by the spelling on disk of the
// directory above each name and the name in upper case.
struct NamedPaths {
    std::map<std::string, std::set<std::string>> spellings;
};

NamedPaths& named_paths() { return detail::desktop_state<NamedPaths>(); }

std::string named_key(const std::string& above, std::string_view name) { return above + '\\' + detail::ansi_upper(name); }

bool entry_exists(const fs::path& dir, const std::string& name)
{
    struct stat st {};
    return ::lstat((dir / name).c_str(), &st) == 0;
}

// The entry of `dir` (`above` in DOS form) that `name` names: the exact
// spelling when it exists and the user named no other spelling of it; the
// spelling the user named; else the one entry that differs only in case.
// Several such entries and none exact (or none the user named as spelled)
// is ambiguous.
Result<std::string> on_disk_name(const fs::path& dir, const std::string& above, const std::string& name, bool& exists, bool by_names)
{
    exists = true;
    const bool exact = entry_exists(dir, name);
    bool named_any = false;
    std::vector<std::string> named;
    if (auto& spellings = named_paths().spellings; by_names && !spellings.empty()) {
        if (auto it = spellings.find(named_key(above, name)); it != spellings.end()) {
            named_any = true;
            for (const auto& spelled : it->second)
                if (spelled == name ? exact : entry_exists(dir, spelled))
                    named.push_back(spelled);
        }
    }
    if (exact && (!named_any || std::find(named.begin(), named.end(), name) != named.end()))
        return name;
    if (named.size() == 1)
        return named.front();
    if (named.size() > 1)
        return DosError::AmbiguousName;
    // No spelling the user named is on disk as such (or none was named):
    // the one entry of that name in any case, if there is only one.
    const std::vector<std::string> found = detail::case_variants(dir, name);
    if (found.size() > 1)
        return DosError::AmbiguousName;
    if (found.empty()) {
        exists = false;
        return name;
    }
    return found.front();
}

// No spelling the user named competes with `components` as they are
// spelled: each name was named in no spelling, or only in this one. Then a
// path that exists as spelled resolves to itself.
bool spelling_stands(int drive, const std::vector<std::string>& components, bool by_names)
{
    const auto& spellings = named_paths().spellings;
    if (!by_names || spellings.empty())
        return true;
    // The DOS form of the names above, grown a name at a time.
    std::string above = detail::dos_text(drive, {});
    for (std::size_t i = 0; i < components.size(); ++i) {
        const auto& name = components[i];
        if (auto it = spellings.find(named_key(above, name)); it != spellings.end())
            if (it->second.size() != 1 || *it->second.begin() != name)
                return false;
        if (i > 0)
            above += '\\';
        above += name;
    }
    return true;
}

} // namespace

namespace detail {

bool valid_dos_name(std::string_view name)
{
    if (name.empty())
        return false;
    for (unsigned char c : name) {
        if (c < 0x20)
            return false;
        switch (c) {
        case '"': case '*': case '?': case '<': case '>': case '|': case ':': case '/': case '\\':
            return false;
        default:
            break;
        }
    }
    return true;
}

std::string dos_text(int drive, const std::vector<std::string>& components)
{
    std::string out;
    out += static_cast<char>('A' + drive);
    out += ":\\";
    for (std::size_t i = 0; i < components.size(); ++i) {
        if (i > 0)
            out += '\\';
        out += components[i];
    }
    return out;
}

std::string ResolvedPath::dos() const { return dos_text(drive, components); }

Result<ParsedPath> parse_dos_path(std::string_view path)
{
    if (path.size() > static_cast<std::size_t>(MAX_DOS_PATH))
        return DosError::PathTooLong;
    if (path.empty())
        return DosError::PathNotFound;
    ParsedPath parsed;
    std::string_view rest = path;
    if (rest.size() >= 2 && rest[1] == ':') {
        const int up = text::to_upper(rest[0]);
        if (up < 'A' || up > 'Z')
            return DosError::InvalidDrive;
        parsed.drive = up - 'A';
        rest.remove_prefix(2);
    } else {
        parsed.drive = task_directories().drive;
    }
    if (!drives().root(static_cast<char>('A' + parsed.drive)))
        return DosError::InvalidDrive;
    const bool absolute = !rest.empty() && (rest.front() == '\\' || rest.front() == '/');
    if (!absolute)
        parsed.components = task_directories().dirs[static_cast<std::size_t>(parsed.drive)];
    std::size_t pos = 0;
    while (pos <= rest.size()) {
        std::size_t next = rest.find_first_of("\\/", pos);
        if (next == std::string_view::npos)
            next = rest.size();
        const std::string_view part = rest.substr(pos, next - pos);
        pos = next + 1;
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            if (!parsed.components.empty())
                parsed.components.pop_back();
            continue;
        }
        if (!valid_dos_name(part))
            return DosError::InvalidName;
        parsed.components.emplace_back(part);
    }
    if (dos_text(parsed.drive, parsed.components).size() > static_cast<std::size_t>(MAX_DOS_PATH))
        return DosError::PathTooLong;
    return parsed;
}

Result<ResolvedPath> resolve_dos_path(std::string_view path, bool by_names)
{
    auto parsed = parse_dos_path(path);
    if (!parsed)
        return parsed.error();
    ResolvedPath resolved;
    resolved.drive = parsed->drive;
    resolved.linux = *drives().root(static_cast<char>('A' + parsed->drive));
    // Most paths are named as they are on disk: one look at the whole path
    // (or, for a name not there yet, at the directory above it) stands for
    // the look at each of its names.
    if (!parsed->components.empty() && spelling_stands(parsed->drive, parsed->components, by_names)) {
        // Joined as text: appending to a path splits it again at every name.
        std::string joined = resolved.linux.native();
        for (const auto& name : parsed->components) {
            if (joined.empty() || joined.back() != '/')
                joined += '/';
            joined += name;
        }
        fs::path spelled(std::move(joined));
        struct stat st {};
        if (::lstat(spelled.c_str(), &st) == 0) {
            resolved.components = std::move(parsed->components);
            resolved.linux = std::move(spelled);
            return resolved;
        }
        if (parsed->components.size() == 1 || ::lstat(spelled.parent_path().c_str(), &st) == 0) {
            std::string last = std::move(parsed->components.back());
            parsed->components.pop_back();
            bool last_exists = true;
            auto found = on_disk_name(spelled.parent_path(), dos_text(resolved.drive, parsed->components), last, last_exists, by_names);
            if (!found)
                return found.error();
            resolved.linux = spelled.parent_path() / *found;
            resolved.components = std::move(parsed->components);
            resolved.components.push_back(std::move(*found));
            return resolved;
        }
    }
    bool exists = true;
    for (const auto& name : parsed->components) {
        std::string spelled = name;
        if (exists) {
            auto found = on_disk_name(resolved.linux, dos_text(resolved.drive, resolved.components), name, exists, by_names);
            if (!found)
                return found.error();
            spelled = std::move(*found);
        }
        resolved.linux /= spelled;
        resolved.components.push_back(std::move(spelled));
    }
    return resolved;
}

DosError dos_error_from_errno(int error)
{
    switch (error) {
    case 0: return DosError::None;
    case ENOENT: return DosError::FileNotFound;
    case ENOTDIR: return DosError::PathNotFound;
    case EACCES: case EPERM: case EROFS: case EISDIR: case ETXTBSY: case EBUSY: return DosError::AccessDenied;
    case ENOTEMPTY: return DosError::AccessDenied;
    case EEXIST: return DosError::FileExists;
    case EMFILE: case ENFILE: return DosError::TooManyOpenFiles;
    case EBADF: return DosError::InvalidHandle;
    case ENOSPC: case EDQUOT: return DosError::DiskFull;
    case ENAMETOOLONG: return DosError::PathTooLong;
    case EIO: return DosError::WriteFault;
    default: return DosError::AccessDenied;
    }
}

} // namespace detail

Result<std::string> full_dos_path(std::string_view path)
{
    auto parsed = detail::parse_dos_path(path);
    if (!parsed)
        return parsed.error();
    return detail::dos_text(parsed->drive, parsed->components);
}

void remember_named_path(std::string_view path)
{
    // The path as it is on disk, up to a name that several entries share
    // but for case: that name is kept as spelled, so that it stays ambiguous
    // in any spelling.
    auto parsed = detail::parse_dos_path(path);
    if (!parsed)
        return;
    auto& spellings = named_paths().spellings;
    fs::path linux = *drives().root(static_cast<char>('A' + parsed->drive));
    std::vector<std::string> above;
    for (const auto& name : parsed->components) {
        bool exists = true;
        auto found = on_disk_name(linux, detail::dos_text(parsed->drive, above), name, exists, false);
        const std::string spelled = found ? *found : name;
        spellings[named_key(detail::dos_text(parsed->drive, above), spelled)].insert(spelled);
        if (!found || !exists)
            return;
        linux /= spelled;
        above.push_back(spelled);
    }
}

Result<fs::path> dos_to_linux(std::string_view path)
{
    auto resolved = detail::resolve_dos_path(path);
    if (!resolved)
        return resolved.error();
    return resolved->linux;
}

Result<std::string> linux_to_dos(const fs::path& path)
{
    std::error_code ec;
    const fs::path absolute = fs::absolute(path, ec).lexically_normal();
    if (ec)
        return DosError::PathNotFound;
    int best_drive = -1;
    std::size_t best_depth = 0;
    std::vector<std::string> best_rest;
    for (char letter : drives().letters()) {
        const fs::path root = drives().root(letter)->lexically_normal();
        // Component-wise prefix test (a trailing separator of the root is an empty last component).
        auto r = root.begin();
        auto a = absolute.begin();
        std::size_t depth = 0;
        bool under = true;
        for (; r != root.end(); ++r) {
            if (r->empty())
                continue;
            if (a == absolute.end() || *a != *r) {
                under = false;
                break;
            }
            ++a;
            ++depth;
        }
        if (!under || (best_drive >= 0 && depth <= best_depth))
            continue;
        std::vector<std::string> rest;
        for (; a != absolute.end(); ++a)
            if (!a->empty())
                rest.push_back(a->string());
        best_drive = letter - 'A';
        best_depth = depth;
        best_rest = std::move(rest);
    }
    if (best_drive < 0)
        return DosError::PathNotFound;
    for (const auto& name : best_rest)
        if (!detail::valid_dos_name(name))
            return DosError::InvalidName;
    std::string dos = detail::dos_text(best_drive, best_rest);
    if (dos.size() > static_cast<std::size_t>(MAX_DOS_PATH))
        return DosError::PathTooLong;
    return dos;
}

int current_drive() { return task_directories().drive; }

DosError set_current_drive(int drive)
{
    if (drive < 0 || drive > 25 || !drives().root(static_cast<char>('A' + drive)))
        return DosError::InvalidDrive;
    task_directories().drive = drive;
    return DosError::None;
}

Result<std::string> current_directory(int drive)
{
    auto& dirs = task_directories();
    const int index = drive == 0 ? dirs.drive : drive - 1;
    if (index < 0 || index > 25 || !drives().root(static_cast<char>('A' + index)))
        return DosError::InvalidDrive;
    return detail::dos_text(index, dirs.dirs[static_cast<std::size_t>(index)]);
}

namespace {

DosError change_directory_of(TaskDirectories& dirs, std::string_view path)
{
    auto resolved = detail::resolve_dos_path(path);
    if (!resolved)
        return resolved.error() == DosError::FileNotFound ? DosError::PathNotFound : resolved.error();
    std::error_code ec;
    if (!fs::is_directory(resolved->linux, ec))
        return DosError::PathNotFound;
    dirs.drive = resolved->drive;
    dirs.dirs[static_cast<std::size_t>(resolved->drive)] = resolved->components;
    return DosError::None;
}

} // namespace

DosError change_directory(std::string_view path) { return change_directory_of(task_directories(), path); }

DosError set_task_directory(desktop::Task& task, std::string_view path)
{
    return change_directory_of(initialised(task.local<TaskDirectories>()), path);
}

Result<std::string> task_directory(desktop::Task& task)
{
    auto& dirs = initialised(task.local<TaskDirectories>());
    return detail::dos_text(dirs.drive, dirs.dirs[static_cast<std::size_t>(dirs.drive)]);
}

} // namespace kernel

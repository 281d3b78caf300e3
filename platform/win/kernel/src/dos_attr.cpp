// DOS attributes on Linux files.
#include "dos_path.h"
#include "kernel_state.h"

#include <sys/stat.h>
#include <sys/xattr.h>

#include <cerrno>
#include <map>
#include <string>

namespace kernel {

namespace fs = std::filesystem;

namespace {

constexpr const char* kAttributeName = "user.velmora.dosattr";
// Other bits are dropped on storing, so faDirectory is never kept; it is worked out from the
// file's mode.
constexpr int kStoredBits = faReadOnly | faHidden | faSysFile | faArchive;
constexpr mode_t kWriteBits = S_IWUSR | S_IWGRP | S_IWOTH;

// Attributes of files on file systems without extended attributes.
struct AttributeFallback {
    // Keyed by Linux path, so renames and deletions have to keep it in step (move_file_attributes,
    // forget_file_attributes).
    std::map<std::string, int> attributes;
    // When true, extended attributes are neither read nor written, even where the file system has
    // them.
    bool table_only { false };
};

AttributeFallback& fallback() { return detail::desktop_state<AttributeFallback>(); }

// EPERM counts too: Linux gives it for a user attribute on something that is neither a regular
// file nor a directory.
bool no_xattr_support(int error) { return error == ENOTSUP || error == EOPNOTSUPP || error == EPERM; }

// The stored bits, or -1 when none are stored.
int stored_bits(const fs::path& path)
{
    unsigned char value = 0;
    const ssize_t n = fallback().table_only ? -1 : ::getxattr(path.c_str(), kAttributeName, &value, 1);
    if (n == 1)
        return value & kStoredBits;
    // table_only is tested first because errno means nothing when getxattr was not called. Other
    // errors, such as a file without the attribute, end in -1.
    if (fallback().table_only || (n < 0 && no_xattr_support(errno))) {
        auto& table = fallback().attributes;
        auto it = table.find(path.string());
        return it == table.end() ? -1 : it->second;
    }
    return -1;
}

DosError store_bits(const fs::path& path, int bits)
{
    const unsigned char value = static_cast<unsigned char>(bits & kStoredBits);
    if (!fallback().table_only && ::setxattr(path.c_str(), kAttributeName, &value, 1, 0) == 0)
        return DosError::None;
    if (fallback().table_only || no_xattr_support(errno)) {
        fallback().attributes[path.string()] = value;
        return DosError::None;
    }
    return detail::dos_error_from_errno(errno);
}

} // namespace

std::optional<int> linux_file_attributes(const fs::path& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return std::nullopt;
    const bool directory = S_ISDIR(st.st_mode);
    // Stored 0 and nothing stored (-1) differ: a writable file whose attributes were all cleared
    // reports 0, while an unmarked one reports faArchive.
    const int stored = stored_bits(path);
    int attributes = directory ? faDirectory : 0;
    if (stored >= 0)
        attributes |= stored & (faHidden | faSysFile | faArchive);
    else if (!directory)
        attributes |= faArchive; // files nobody marked are as DOS creates them
    // A directory's read-only bit comes from the stored value, a file's from its mode alone: an
    // unmarked file with mode 0444 gives faArchive and faReadOnly.
    if (directory) {
        if (stored >= 0)
            attributes |= stored & faReadOnly;
    } else if ((st.st_mode & kWriteBits) == 0) {
        attributes |= faReadOnly;
    }
    return attributes;
}

DosError set_linux_file_attributes(const fs::path& path, int attributes)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return detail::dos_error_from_errno(errno);
    if (!S_ISDIR(st.st_mode)) {
        // Read-only is the absence of write bits; clearing it gives back the
        // write bits the user's mask allows (the owner's at least).
        mode_t mode = st.st_mode & 07777;
        if (attributes & faReadOnly) {
            mode &= ~kWriteBits;
        } else if ((mode & kWriteBits) == 0) {
            const mode_t mask = ::umask(0);
            ::umask(mask);
            mode |= S_IWUSR | (kWriteBits & ~mask & ((mode & (S_IRGRP | S_IROTH)) << 1));
        }
        // chmod is left out when nothing changes, as Linux allows it only to the owner or a
        // privileged process.
        if (mode != (st.st_mode & 07777) && ::chmod(path.c_str(), mode) != 0)
            return detail::dos_error_from_errno(errno);
    }
    return store_bits(path, attributes);
}

// Needed only for the table, as an extended attribute belongs to the inode and follows a rename by
// itself. The bits are copied before the erase, which invalidates the iterator; the entry also
// survives when both paths are equal.
void move_file_attributes(const fs::path& from, const fs::path& to)
{
    auto& table = fallback().attributes;
    auto it = table.find(from.string());
    if (it == table.end())
        return;
    const int bits = it->second;
    table.erase(it);
    table[to.string()] = bits;
}

namespace detail {
// Without this, a new file made later under the same path would inherit the deleted one's bits
// from the table.
void forget_file_attributes(const fs::path& path) { fallback().attributes.erase(path.string()); }
void use_attribute_table_only(bool table_only) { fallback().table_only = table_only; }
} // namespace detail

} // namespace kernel

// Answers -1 when the path cannot be resolved or nothing is there. The lstat comes first, so a
// link answers faArchive even when it leads nowhere.
int FileGetAttr(std::string_view path)
{
    auto resolved = kernel::detail::resolve_dos_path(path);
    if (!resolved)
        return -1;
    // A link is a name that any new file may take: its target's attributes are not its own.
    struct stat st {};
    if (::lstat(resolved->linux.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
        return faArchive;
    const auto attributes = kernel::linux_file_attributes(resolved->linux);
    return attributes ? *attributes : -1;
}

// Answers 0 or a DosError number; a link gives 0 with nothing changed.
int FileSetAttr(std::string_view path, int attributes)
{
    auto resolved = kernel::detail::resolve_dos_path(path);
    if (!resolved)
        return static_cast<int>(resolved.error());
    // Nothing is changed through a link.
    struct stat st {};
    if (::lstat(resolved->linux.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
        return 0;
    return static_cast<int>(kernel::set_linux_file_attributes(resolved->linux, attributes));
}

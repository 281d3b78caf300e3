// VerInstallFile: a source file copied (expanded when compressed) beside its
// destination and renamed over it when the versions allow.
#include "win/version.h"

#include "win/dos.h"
#include "win/lzexpand.h"

#include "file_descriptor.h"
#include "win/module.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// A file name without a directory, drive or a name made of dots.
bool plain_name(LPCSTR name)
{
    if (!name || !*name)
        return false;
    const std::string_view n(name);
    if (n.find_first_of("\\/:") != std::string_view::npos)
        return false;
    // ".." holds nothing but dots, so the search gives npos and the name is refused; ".a" passes
    // because of its letter.
    return n.find_first_not_of('.') != std::string_view::npos;
}

// A separator goes in unless the directory is empty or already ends in one or in a drive colon:
// "C:\DEST" and "A.TXT" give "C:\DEST\A.TXT", "C:" gives "C:A.TXT". A null directory counts as
// empty; the name must not be null, which plain_name has ensured for the callers.
std::string dos_join(LPCSTR dir, LPCSTR name)
{
    std::string path = dir ? dir : "";
    if (!path.empty() && path.back() != '\\' && path.back() != ':')
        path += '\\';
    return path + name;
}

using ver::detail::Fd;

struct Source {
    Bytes bytes;
    mode_t mode { 0 };
    struct timespec modified {};
};

// The source's bytes, expanded when it is compressed; the result bit on failure.
DWORD read_source(const std::string& dos_path, Source& source)
{
    const auto path = kernel::dos_to_linux(dos_path);
    if (!path)
        return VIF_CANNOTREADSRC;
    Fd file { ::open(path->c_str(), O_RDONLY | O_CLOEXEC) };
    struct stat st {};
    if (file.fd < 0 || ::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode))
        return VIF_CANNOTREADSRC;
    source.mode = st.st_mode;
    source.modified = st.st_mtim;
    try {
        Bytes data(static_cast<std::size_t>(st.st_size));
        std::size_t got = 0;
        while (got < data.size()) {
            const ssize_t n = ::read(file.fd, data.data() + got, data.size() - got);
            if (n < 0 && errno == EINTR)
                continue;
            // A read of 0 before st_size bytes means the file has shrunk meanwhile; a partial
            // source is refused.
            if (n <= 0)
                return VIF_CANNOTREADSRC;
            got += static_cast<std::size_t>(n);
        }
        if (!lz::is_compressed(data)) {
            source.bytes = std::move(data);
            return 0;
        }
        auto expanded = lz::expand(data);
        if (expanded.status != lz::ExpandStatus::Ok)
            return VIF_CANNOTREADSRC;
        source.bytes = std::move(expanded.bytes);
        return 0;
    } catch (const std::bad_alloc&) {
        return VIF_OUTOFMEMORY;
    }
}

// Lets a program be installed executable although its source has no execute bit, going by the ELF
// magic or a leading "#!". The size tests come first so that short contents are not read past
// their end.
bool looks_like_program(const Bytes& bytes)
{
    static constexpr std::uint8_t elf[] = { 0x7F, 'E', 'L', 'F' };
    return (bytes.size() >= 4 && std::memcmp(bytes.data(), elf, 4) == 0) ||
        (bytes.size() >= 2 && bytes[0] == '#' && bytes[1] == '!');
}

DWORD create_error(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return VIF_OUTOFSPACE;
    case EACCES:
    case EPERM:
    case EROFS:
        return VIF_ACCESSVIOLATION;
    default:
        return VIF_CANNOTCREATE;
    }
}

DWORD rename_error(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
        return VIF_ACCESSVIOLATION;
    case EBUSY:
    case ETXTBSY:
        return VIF_SHARINGVIOLATION;
    case EISDIR:
    case ENOTEMPTY:
    case EEXIST:
        return VIF_CANNOTDELETE;
    case ENOSPC:
    case EDQUOT:
        return VIF_OUTOFSPACE;
    default:
        return VIF_CANNOTRENAME;
    }
}

// The copy of the source in the destination directory; removed when it goes
// unless kept.
class TempCopy {
public:
    explicit TempCopy(fs::path dir)
        : m_dir(std::move(dir))
    {
    }
    ~TempCopy()
    {
        if (!m_path.empty() && !m_kept)
            ::unlink(m_path.c_str());
    }

    // Returns 0 with a complete, synced and closed file under m_path. On an error m_path is either
    // empty or names the partial file, which the destructor then removes.
    DWORD write(const Source& source)
    {
        std::random_device random;
        Fd file;
        for (int attempt = 0; attempt < 1000 && file.fd < 0; ++attempt) {
            char name[16];
            std::snprintf(name, sizeof name, "~vif%04x.tmp", random() & 0xFFFFu);
            m_name = name;
            m_path = m_dir / m_name;
            // O_EXCL makes a name already taken fail with EEXIST, which leads to another random
            // name; no existing file is opened or cut. Mode 0600 keeps the contents to the owner
            // until fchmod sets the final mode.
            file.fd = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (file.fd < 0 && errno != EEXIST) {
                const int error = errno;
                m_path.clear();
                return create_error(error);
            }
        }
        if (file.fd < 0) {
            // After 1000 taken names m_path names a file this object did not create, so it is
            // cleared before the destructor can unlink it.
            m_path.clear();
            return VIF_CANNOTCREATE;
        }
        std::size_t done = 0;
        while (done < source.bytes.size()) {
            const ssize_t n = ::write(file.fd, source.bytes.data() + done, source.bytes.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return create_error(n < 0 ? errno : ENOSPC);
            done += static_cast<std::size_t>(n);
        }
        // An execute bit anywhere in the source's mode gives 0755, so 0700 becomes 0755; plain
        // data gives 0644. The times are set after the last write, which would otherwise move the
        // modification time on.
        const bool program = (source.mode & 0111) != 0 || looks_like_program(source.bytes);
        const struct timespec times[2] = { source.modified, source.modified };
        if (::fchmod(file.fd, program ? 0755 : 0644) != 0 || ::futimens(file.fd, times) != 0)
            return VIF_CANNOTCREATE;
        if (::fsync(file.fd) != 0)
            return create_error(errno);
        // The descriptor is taken out of Fd first so that its destructor does not close the number
        // a second time; closing by hand lets a late write error be reported.
        const int closing = file.fd;
        file.fd = -1;
        if (::close(closing) != 0)
            return create_error(errno);
        return 0;
    }

    const fs::path& path() const { return m_path; }
    const std::string& name() const { return m_name; }
    void keep() { m_kept = true; }
    void forget() { m_path.clear(); }

private:
    fs::path m_dir;
    fs::path m_path;
    std::string m_name;
    bool m_kept { false };
};

struct Existing {
    bool present { false };
    bool directory { false };
    bool link { false };
    struct stat st {};
};

// lstat reports a link itself, not its target. Any failure, not just a missing file, leaves
// present false.
Existing look_at(const fs::path& path)
{
    Existing e;
    if (::lstat(path.c_str(), &e.st) != 0)
        return e;
    e.present = true;
    e.directory = S_ISDIR(e.st.st_mode);
    e.link = S_ISLNK(e.st.st_mode);
    return e;
}

// Whether the file is the one a loaded library or a running program of the
// desktop was started from.
bool in_use(LPCSTR dest_name, const Existing& existing)
{
    const HMODULE module = GetModuleHandle(dest_name);
    if (!module)
        return false;
    char file[260] = {};
    if (GetModuleFileName(module, file, sizeof file) <= 0)
        return false;
    const auto path = kernel::dos_to_linux(file);
    struct stat st {};
    // Device and inode are compared, not names: a module of the same name loaded from another
    // directory does not count.
    return path && ::stat(path->c_str(), &st) == 0 && st.st_dev == existing.st.st_dev && st.st_ino == existing.st.st_ino;
}

// Gives 0 when nothing conflicts; otherwise VIF_MISMATCH joins the single bits. 1.0 against 2.0 in
// another language gives VIF_SRCOLD, VIF_DIFFLANG and VIF_MISMATCH; an equal or newer number sets
// no bit.
DWORD version_conflicts(const ver::VersionStamp& source, const ver::VersionStamp& existing)
{
    DWORD bits = 0;
    if (source.number() < existing.number())
        bits |= VIF_SRCOLD;
    if (source.language != existing.language)
        bits |= VIF_DIFFLANG;
    if (source.code_page != existing.code_page)
        bits |= VIF_DIFFCODEPG;
    if (source.type != existing.type)
        bits |= VIF_DIFFTYPE;
    return bits ? bits | VIF_MISMATCH : 0;
}

// The copy left for the caller: its name in the buffer.
DWORD hand_over(TempCopy& copy, DWORD bits, LPSTR tmp, UINT* tmp_len)
{
    const std::string& name = copy.name();
    const UINT capacity = tmp_len ? *tmp_len : 0;
    // The capacity includes the terminator: "~vif0000.tmp" has 12 characters, so 12 is refused and
    // 13 reported as needed, while success reports 12. Without keep() the copy is deleted when the
    // caller's TempCopy goes.
    if (!tmp || capacity <= name.size()) {
        if (tmp_len)
            *tmp_len = static_cast<UINT>(name.size() + 1);
        return bits | VIF_BUFFTOOSMALL;
    }
    std::memcpy(tmp, name.c_str(), name.size() + 1);
    *tmp_len = static_cast<UINT>(name.size());
    copy.keep();
    return bits | VIF_TEMPFILE;
}

} // namespace

DWORD VerInstallFile(UINT uFlags, LPCSTR szSrcFileName, LPCSTR szDestFileName, LPCSTR szSrcDir, LPCSTR szDestDir,
    LPCSTR szCurDir, LPSTR szTmpFile, UINT* lpwTmpFileLen)
{
    if (szTmpFile && lpwTmpFileLen && *lpwTmpFileLen > 0)
        szTmpFile[0] = '\0';
    if (!plain_name(szSrcFileName))
        return VIF_CANNOTREADSRC;
    if (!plain_name(szDestFileName))
        return VIF_CANNOTCREATE;

    Source source;
    if (const DWORD bits = read_source(dos_join(szSrcDir, szSrcFileName), source))
        return bits;

    const auto dest_dir = kernel::dos_to_linux(szDestDir ? szDestDir : "");
    struct stat dir_stat {};
    if (!dest_dir || ::stat(dest_dir->c_str(), &dir_stat) != 0 || !S_ISDIR(dir_stat.st_mode))
        return VIF_CANNOTCREATE;
    const auto dest = kernel::dos_to_linux(dos_join(szDestDir, szDestFileName));
    if (!dest)
        return VIF_CANNOTCREATE;
    // A copy where the file lies now, when that is not the destination directory.
    std::optional<fs::path> current;
    if (szCurDir && *szCurDir) {
        const auto cur_dir = kernel::dos_to_linux(szCurDir);
        struct stat cur_stat {};
        // Directories are compared by device and inode, so another spelling of the destination is
        // recognised. Were it taken for a separate directory, the deletion at the end would remove
        // the file just installed.
        const bool same_dir = cur_dir && ::stat(cur_dir->c_str(), &cur_stat) == 0 && cur_stat.st_dev == dir_stat.st_dev &&
            cur_stat.st_ino == dir_stat.st_ino;
        if (cur_dir && !same_dir) {
            const auto cur = kernel::dos_to_linux(dos_join(szCurDir, szDestFileName));
            if (cur)
                current = *cur;
        }
    }
    const Existing at_dest = look_at(*dest);
    const Existing at_current = current ? look_at(*current) : Existing {};
    // A copy in the current directory takes precedence for the in-use and version checks; the
    // directory and read-only checks look at the destination itself.
    const Existing& existing = at_current.present ? at_current : at_dest;
    const fs::path& existing_path = at_current.present ? *current : *dest;

    if (at_dest.directory)
        return VIF_CANNOTDELETE;
    std::optional<ver::VersionStamp> existing_version;
    if (existing.present && !existing.link && !existing.directory) {
        if (in_use(szDestFileName, existing))
            return VIF_FILEINUSE;
        if (::access(existing_path.c_str(), R_OK) != 0)
            return VIF_CANNOTREADDST;
        existing_version = ver::read_file_stamp(existing_path);
    }

    // Written in the destination directory so that the rename stays within one directory and
    // replaces the old file in one step. From here the destructor removes the copy on each return
    // that neither keeps nor forgets it.
    TempCopy copy(*dest_dir);
    if (const DWORD bits = copy.write(source))
        return bits;

    // Versions count when both sides have one; otherwise the install goes ahead. Force skips this
    // comparison, but not the in-use, readability and read-only checks.
    if (!(uFlags & VIFF_FORCEINSTALL) && existing_version) {
        if (const auto source_version = ver::read_stamp(source.bytes)) {
            if (const DWORD bits = version_conflicts(*source_version, *existing_version))
                return hand_over(copy, bits, szTmpFile, lpwTmpFileLen);
        }
    }
    // A link is exempt because the rename replaces the link itself and leaves its target alone.
    if (at_dest.present && !at_dest.link) {
        const auto attributes = kernel::linux_file_attributes(*dest);
        if (attributes && (*attributes & faReadOnly))
            return hand_over(copy, VIF_WRITEPROT, szTmpFile, lpwTmpFileLen);
    }
    if (::rename(copy.path().c_str(), dest->c_str()) != 0)
        return rename_error(errno);
    copy.forget();
    kernel::set_linux_file_attributes(*dest, faArchive);
    // The old copy goes last, once the new file is in place; a failure here reports on an install
    // that has already happened.
    if (at_current.present && !(uFlags & VIFF_DONTDELETEOLD) && ::unlink(current->c_str()) != 0)
        return VIF_CANNOTDELETECUR;
    return 0;
}

// The private temporary directory of a setup program.
#include <setup/setup_support.h>

#include <win/dos.h>
#include <win/environment.h>

#include <cstdlib>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace setup {

namespace fs = std::filesystem;

namespace {

bool names_directory(const fs::path& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The Linux directory temporary files go to.
fs::path temp_root()
{
    // TEMP is tried before TMP; a value that is unset, empty, without a Linux translation or not
    // an existing directory passes the turn to the next candidate.
    for (const char* name : { "TEMP", "TMP" }) {
        const auto value = kernel::environment_value(name);
        if (!value || value->empty())
            continue;
        fs::path path = *value;
        // A value starting with "/" is taken as a Linux path as it stands; one such as "C:\TEMP"
        // has to be translated first.
        if (value->front() != '/') {
            auto linux_path = kernel::dos_to_linux(*value);
            if (!linux_path)
                continue;
            path = *linux_path;
        }
        if (names_directory(path))
            return path;
    }
    if (const char* tmpdir = std::getenv("TMPDIR"); tmpdir && *tmpdir && names_directory(tmpdir))
        return tmpdir;
    return "/tmp";
}

} // namespace

std::optional<PrivateTempDir> PrivateTempDir::make(std::string_view prefix)
{
    // mkdtemp overwrites the six trailing X characters in place, so the pattern is copied into a
    // writable buffer with its own terminating zero.
    std::string pattern = (temp_root() / (std::string(prefix) + "XXXXXX")).string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!::mkdtemp(buffer.data()))
        return std::nullopt;
    const fs::path made(buffer.data());
    auto dos = kernel::linux_to_dos(made);
    // Without a DOS path create_file() could not name its files, so the directory, still empty, is
    // removed again.
    if (!dos) {
        ::rmdir(made.c_str());
        return std::nullopt;
    }
    std::string dos_path = *dos;
    // create_file() appends the bare name to this string, so the backslash must be there exactly
    // once.
    if (dos_path.empty() || dos_path.back() != '\\')
        dos_path += '\\';
    return PrivateTempDir(made, dos_path);
}

std::optional<std::string> PrivateTempDir::create_file(std::string_view name) const
{
    // Only a single path component is accepted; a separator or ".." could lead out of the
    // directory.
    if (name.empty() || name.find_first_of("/\\") != std::string_view::npos || name == "." || name == "..")
        return std::nullopt;
    const fs::path path = m_linux / std::string(name);
    // An existing `name` makes the open fail, so a second call with the same name returns nullopt.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return std::nullopt;
    ::close(fd);
    return m_dos + std::string(name);
}

// rmdir refuses a directory that still has entries, so remaining files survive; the result is
// ignored.
void PrivateTempDir::remove_if_empty() const { ::rmdir(m_linux.c_str()); }

} // namespace setup
